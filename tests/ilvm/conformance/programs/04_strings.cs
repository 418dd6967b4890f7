// Strings: concatenation, comparison, the common methods, interpolation and String.Format.
using System;

class Strings {
  static void Main() {
    string s = "Hello, World";
    Console.WriteLine(s.Length + " " + s[0] + s[7] + " " + s.Substring(7) + " " + s.Substring(0, 5));
    Console.WriteLine(s.IndexOf('o') + " " + s.IndexOf("World") + " " + s.IndexOf("xyz") + " " + s.IndexOf('o', 5));
    Console.WriteLine(s.ToUpper() + " " + s.ToLower() + " [" + "  pad  ".Trim() + "] [" + "xxhixx".Trim('x') + "]");
    Console.WriteLine(s.StartsWith("Hell") + " " + s.EndsWith("ld") + " " + s.Contains("lo, W") + " " + s.Contains("low"));
    Console.WriteLine(s.Replace("l", "L") + " " + s.Replace('o', '0') + " " + "aaa".Replace("a", "bb"));
    string[] parts = "a,b,,c".Split(',');
    Console.WriteLine(parts.Length + " [" + string.Join("|", parts) + "]");
    string[] multi = "one two  three".Split(' ');
    Console.WriteLine(multi.Length + " " + string.Join("+", multi));
    Console.WriteLine(string.Join(", ", new[] { "x", "y", "z" }) + " " + string.Join("-", new int[] { 1, 2, 3 }));
    string a = "abc", b = "ab" + "c".ToString();
    Console.WriteLine((a == b) + " " + (a != b) + " " + a.Equals(b) + " " + string.Equals(a, null) + " " + (a == null));
    Console.WriteLine(string.IsNullOrEmpty("") + " " + string.IsNullOrEmpty(null) + " " + string.IsNullOrEmpty("x"));
    Console.WriteLine("compare " + "b".CompareTo("a") + " " + "same".CompareTo("same") + " " + "a".CompareTo("b"));
    string n = null;
    Console.WriteLine("concat null [" + n + "] [" + string.Concat("a", n, "b") + "] " + ("x" + 1 + 2) + " " + (1 + 2 + "x"));
    Console.WriteLine("concat mixed " + 'c' + 1.5 + true + 'd' + 10L + (object)null + "end");
    int count = 3; double price = 4.5;
    Console.WriteLine($"interp {count} items at {price:F2} = {count * price,8:0.0}|{"left",-6}|{count:D3}");
    Console.WriteLine(string.Format("fmt {0} {1} {2}", 1, "two", 3.0));
    Console.WriteLine(string.Format("four {0}{1}{2}{3}", "a", "b", "c", "d"));
    Console.WriteLine(string.Format("{0,5}|{0,-5}|{{literal}}|{1:X}", 42, 255));
    string built = "";
    for (int i = 0; i < 5; i++) built += i;
    Console.WriteLine(built + " " + built.Length + " " + "a\tb\\n\"q\"");
    Console.WriteLine("chars " + 'q' + (char)('q' - 32) + " " + (int)'\n' + " " + ('a' < 'b'));
    Console.WriteLine("unicode " + "héllo".Length + " " + "héllo".ToUpper() + " " + (int)"é"[0]);
    string empty = string.Empty;
    Console.WriteLine("empty [" + empty + "] " + empty.Length + " " + "".Split(',').Length);
  }
}
