// Library members real module code leans on: IComparable and IComparer sorts, query
// syntax, Comparer and EqualityComparer defaults, dictionaries of lists, nullable and
// null-conditional values, array search and copy, text as a sequence, HashSet from a
// sequence, closures returning closures, Math.Clamp.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
class Hero : IComparable<Hero> { public string Name; public int Power; public int CompareTo(Hero o) { return Power.CompareTo(o.Power); } public override string ToString() { return Name; } }
class ByName : IComparer<Hero> { public int Compare(Hero a, Hero b) { return string.Compare(a.Name, b.Name); } }
class P {
  static void Main() {
    var heroes = new List<Hero> { new Hero{Name="zed",Power=5}, new Hero{Name="amy",Power=9}, new Hero{Name="bo",Power=1} };
    heroes.Sort(); Console.WriteLine(string.Join(",", heroes));
    heroes.Sort(new ByName()); Console.WriteLine(string.Join(",", heroes));
    var q = from h in heroes where h.Power > 1 orderby h.Name descending select h.Name.ToUpper();
    Console.WriteLine(string.Join("|", q.ToArray()));
    var byLen = heroes.ToLookupLike();
    Console.WriteLine(Comparer<int>.Default.Compare(1, 2) + " " + EqualityComparer<string>.Default.Equals("a", "a"));
    var d = new Dictionary<string, List<int>>();
    foreach (var h in heroes) { List<int> l; if (!d.TryGetValue(h.Name.Substring(0,1), out l)) { l = new List<int>(); d[h.Name.Substring(0,1)] = l; } l.Add(h.Power); }
    foreach (var kv in d.OrderBy(k => k.Key)) Console.WriteLine(kv.Key + "=" + string.Join("+", kv.Value));
    int? maybe = null; Console.WriteLine((maybe ?? 7) + " " + maybe.HasValue + " " + heroes.FirstOrDefault(h => h.Power > 100)?.Name);
    Console.WriteLine($"{heroes.Count} heroes, top {heroes.Max(h => h.Power)} {nameof(Hero)}");
    var arr = new[] { 5, 3, 9 }; Array.Sort(arr); Console.WriteLine(Array.IndexOf(arr, 9) + " " + Array.BinarySearch(arr, 5) + " " + string.Join(",", arr.Select(x => x.ToString("D3"))));
    var copy = new int[5]; Array.Copy(arr, 0, copy, 1, 3); Console.WriteLine(string.Join(",", copy));
    Console.WriteLine(string.Join(";", "a,b,,c".Split(new[] { ',' }, StringSplitOptions.RemoveEmptyEntries)) + " " + int.Parse("42") + " " + Convert.ToInt32("17") + " " + Convert.ToString(3.5));
    var sb = new StringBuilder(); foreach (var c in "hello".Reverse()) sb.Append(c); Console.WriteLine(sb);
    Console.WriteLine(string.Concat(heroes.Select(h => h.Name)) + " " + string.Join(",", new List<string>{"x","y"}) + " " + heroes.Select(h => h.Power).Sum());
    Func<int, Func<int, int>> adder = a => b => a + b; Console.WriteLine(adder(2)(3));
    var hs = new HashSet<int>(arr); hs.UnionWith(new[]{1,2}); Console.WriteLine(hs.Count + " " + hs.Contains(2));
    var grid = new int[3,3]; grid[1,1] = 5; Console.WriteLine(grid.GetLength(0) + " " + grid[1,1]);
    Console.WriteLine(Math.Round(2.4) + " " + Math.Clamp(5, 0, 3) + " " + Math.Max(1.5f, 2f));
  }
}
static class Ext { public static Dictionary<int, List<Hero>> ToLookupLike(this List<Hero> hs) { return hs.GroupBy(h => h.Name.Length).ToDictionary(g => g.Key, g => g.ToList()); } }
