// Queries over the library's collections as game code writes them: dictionary keys and
// values, queues and stacks (in the order they give elements up), iterators, anonymous
// types, grouping text, number formats.
using System;
using System.Collections.Generic;
using System.Linq;
class P {
  static IEnumerable<int> Gen() { for (int i = 0; i < 5; i++) yield return i * i; }
  static void Main() {
    var d = new Dictionary<string, int> { { "b", 2 }, { "a", 1 }, { "c", 3 } };
    Console.WriteLine(string.Join(",", d.Keys.ToList()) + " " + d.Values.Sum() + " " + d.OrderBy(kv => kv.Value).First().Key + " " + d.Where(kv => kv.Value > 1).Count() + " " + d.Keys.Max() + " " + d.Any(kv => kv.Key == "c"));
    var q = new Queue<int>(new[] { 1, 2, 3 }); var st = new Stack<int>(); st.Push(4);
    Console.WriteLine(q.Sum() + " " + st.First() + " " + Gen().Where(x => x % 2 == 0).Sum() + " " + Gen().Last() + " " + string.Join(",", Gen().Skip(1)));
    foreach (var x in q) Console.Write(x + ";"); foreach (var x in st) Console.Write(x + ";"); st.Push(5); Console.WriteLine(string.Join(",", st.ToArray()) + " " + string.Join(",", new Stack<int>(new[] { 1, 2 })));
    var hs = new HashSet<string> { "x", "y" }; Console.WriteLine(hs.OrderBy(s => s).Last() + " " + hs.Contains("x") + " " + hs.Count());
    List<int> lst = Enumerable.Range(0, 10).ToList(); lst.RemoveAll(x => x % 3 == 0); Console.WriteLine(string.Join(",", lst) + " " + lst.IndexOf(4) + " " + lst.Find(x => x > 5));
    var arr2 = lst.Select(x => new { X = x, Sq = x * x }).Where(a => a.Sq > 10).Select(a => a.X).ToArray(); Console.WriteLine(string.Join(",", arr2));
    Console.WriteLine((3.14159).ToString("F2") + " " + 1234567.ToString("N0") + " " + string.Format("{0:0.0}|{1,5}|{2:P0}", 2.25, "ab", 0.5) + " " + 255.ToString("X2"));
    var sorted = d.ToList(); sorted.Sort((a, b) => b.Value.CompareTo(a.Value)); Console.WriteLine(sorted[0].Key);
    var words = "the quick brown fox jumps over the lazy dog".Split(' ');
    var freq = words.GroupBy(w => w.Length).OrderByDescending(g => g.Count()).ThenBy(g => g.Key).Select(g => g.Key + ":" + g.Count());
    Console.WriteLine(string.Join(" ", freq) + " " + words.Distinct().Count() + " " + words.Max(w => w.Length) + " " + string.Join("", words.Select(w => w[0])));
    object o = lst; var asList = o as IList<int>; Console.WriteLine(asList != null ? asList.Count : -1);
    IEnumerable<object> objs = new List<string> { "covariant" }.Cast<object>(); Console.WriteLine(objs.First());
    Console.WriteLine(Enumerable.Range(1, 5).Aggregate(1L, (acc, x) => acc * x) + " " + Enumerable.Range(1, 3).Select(x => x * 0.5).Average());
  }
}
