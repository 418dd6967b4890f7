// StringBuilder: appends of every primitive, insert-free building, length and clearing.
using System;
using System.Text;

class Builder {
  static void Main() {
    var sb = new StringBuilder();
    sb.Append("text").Append(' ').Append(42).Append(' ').Append(-7L).Append(' ').Append(2.5).Append(' ').Append(true);
    sb.Append(' ').Append(1.5f).Append(' ').Append((object)"obj").Append(' ').Append('x', 3);
    Console.WriteLine(sb.ToString());
    Console.WriteLine("length " + sb.Length);
    sb.AppendLine();
    sb.AppendLine("line");
    sb.AppendFormat("{0}-{1}", 1, "b");
    Console.Write(sb.ToString());
    Console.WriteLine();
    sb.Length = 4;
    Console.WriteLine("truncated [" + sb + "]");
    sb.Clear();
    Console.WriteLine("cleared [" + sb.ToString() + "] " + sb.Length);
    var big = new StringBuilder(4);
    for (int i = 0; i < 1000; i++) big.Append(i % 10);
    string s = big.ToString();
    Console.WriteLine(s.Length + " " + s.Substring(990) + " " + big[5]);
    big[0] = 'Z';
    Console.WriteLine(big.ToString().Substring(0, 5));
    var r = new StringBuilder("abc");
    r.Replace("b", "BB").Insert(0, "<").Append('>');
    Console.WriteLine(r.ToString());
  }
}
