// List, Dictionary, string and parsing members beyond the basics: ranges, searches from the
// end, conversions, binary search, read-only views, comparisons that ignore case, TryParse.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
class P {
  static void Main() {
    var l = new List<int> { 5, 1, 4, 1, 3 };
    Console.WriteLine(string.Join(",", l.GetRange(1, 3)) + " " + string.Join(",", l.ConvertAll(x => x * 2)) + " " + l.TrueForAll(x => x > 0) + " " + l.LastIndexOf(1) + " " + l.FindLast(x => x < 5) + " " + l.FindLastIndex(x => x == 1));
    l.InsertRange(1, new[] { 9, 9 }); l.RemoveRange(0, 2); Console.WriteLine(string.Join(",", l) + " " + l.Capacity.GetType().Name);
    var sorted = new List<int>(l); sorted.Sort(); Console.WriteLine(sorted.BinarySearch(4) + " " + string.Join(",", new System.Collections.ObjectModel.ReadOnlyCollection<int>(l)));
    var d = new Dictionary<int, string> { { 1, "a" } };
    Console.WriteLine(d.Remove(1) + " " + d.Remove(2) + " " + d.Count + " " + d.ContainsValue("a"));
    d[2] = "b"; string v; Console.WriteLine(d.TryGetValue(2, out v) + v);
    Console.WriteLine("Hello World".ToLowerInvariant() + " " + "abc".Contains("b") + " " + "a-b-c".Replace("-", "") + " " + "  x ".Trim() + "|" + "xxhixx".Trim('x') + " " + "abc".IndexOf('c') + " " + "abcabc".LastIndexOf("bc") + " " + "abc".StartsWith("ab") + " " + "abc".EndsWith("bc") + " " + string.IsNullOrWhiteSpace(" "));
    Console.WriteLine("a,b;c".Split(',', ';').Length + " " + "Title".PadLeft(8, '.') + " " + "abc".Insert(1, "X") + " " + "abcdef".Remove(2, 2) + " " + string.Compare("a", "B", StringComparison.OrdinalIgnoreCase) + " " + "ABC".Equals("abc", StringComparison.OrdinalIgnoreCase) + " " + char.IsDigit('5') + char.IsLetter('x') + char.ToUpper('q'));
    Console.WriteLine(int.TryParse("12x", out int n) + " " + n + " " + float.Parse("1.5") + " " + double.TryParse("2.25", out double dd) + dd + " " + long.Parse("-99") + " " + bool.Parse("True") + " " + 'a'.ToString() + (int)'a');
    var sb = new StringBuilder(); sb.AppendFormat("{0,-5}|{1:000}", "ab", 7); Console.WriteLine(sb);
  }
}
