// String building: StringBuilder appends, concatenation, number to text and searching.
using System;
using System.Text;

class Strings {
  static void Main() {
    long total = 0;
    for (int round = 0; round < 120; round++) {
      var sb = new StringBuilder();
      for (int i = 0; i < 2000; i++) {
        sb.Append("item");
        sb.Append(i);
        sb.Append(',');
      }
      string s = sb.ToString();
      total += s.Length + s.IndexOf("item1999");
      string small = "";
      for (int i = 0; i < 200; i++) small += (char)('a' + i % 26);
      total += small.Length + small.ToUpper()[5];
      string[] parts = s.Split(',');
      total += parts.Length + parts[100].Length;
    }
    Console.WriteLine("strings " + total);
  }
}
