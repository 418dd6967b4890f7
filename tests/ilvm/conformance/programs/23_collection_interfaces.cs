// Arrays and lists through the generic collection interfaces (IEnumerable<T>,
// ICollection<T>, IList<T>, IReadOnlyList<T>), value and reference elements,
// the fixed size of arrays, covariance checks, and the StringBuilder members
// module code reaches for.
using System;
using System.Collections.Generic;
using System.Text;

struct Point { public int x, y; public Point(int x, int y) { this.x = x; this.y = y; } public override string ToString() { return x + ":" + y; } }

static class Program {
  static int Sum(IEnumerable<int> xs) { int s = 0; foreach (var x in xs) s += x; return s; }
  static string Describe<T>(IList<T> list) {
    var sb = new StringBuilder();
    sb.Append(list.Count).Append(' ');
    for (int i = 0; i < list.Count; i++) sb.Append(list[i]).Append(i + 1 < list.Count ? "," : "");
    return sb.ToString();
  }
  static T Last<T>(IReadOnlyList<T> xs) { return xs[xs.Count - 1]; }
  static void Try(string what, Action a) {
    try {
      a();
      Console.WriteLine(what + " ok");
    } catch (Exception e) {
      Console.WriteLine(what + " ! " + e.GetType().Name);
    }
  }

  static void Main() {
    int[] ints = { 3, 1, 2 };
    string[] words = { "b", "a" };
    Point[] points = { new Point(1, 2), new Point(3, 4) };
    var list = new List<int> { 7, 8 };
    Console.WriteLine(Sum(ints) + " " + Sum(list) + " " + Describe(ints) + " | " + Describe(words) + " | " + Describe(points) + " | " + Describe(list));
    Console.WriteLine(Last(ints) + " " + Last(words) + " " + Last(points) + " " + Last(list));

    IList<int> il = ints;
    il[0] = 30;
    Console.WriteLine(ints[0] + " " + il.IndexOf(2) + " " + il.IndexOf(99) + " " + il.Contains(1) + " " + il.IsReadOnly + " " + ((ICollection<int>)list).IsReadOnly);
    ICollection<Point> ic = points;
    var copy = new Point[3];
    ic.CopyTo(copy, 1);
    Console.WriteLine(ic.Count + " " + copy[0] + " " + copy[2] + " " + ic.Contains(new Point(3, 4)) + " " + ic.Contains(new Point(4, 3)));
    var listCopy = new int[4];
    list.CopyTo(listCopy, 2);
    Console.WriteLine(string.Join(",", listCopy));
    IEnumerable<string> e = words;
    using (var it = e.GetEnumerator()) {
      while (it.MoveNext()) Console.Write(it.Current + ";");
    }
    Console.WriteLine();
    System.Collections.IEnumerable untyped = points;
    foreach (object o in untyped) Console.Write(o + ";");
    Console.WriteLine();

    // Arrays are of fixed size; covariant arrays check what they store.
    Try("Add", () => il.Add(1));
    Try("Remove", () => il.Remove(1));
    Try("Insert", () => il.Insert(0, 1));
    Try("RemoveAt", () => il.RemoveAt(0));
    Try("Clear", () => ((ICollection<int>)ints).Clear());
    Try("index", () => Console.WriteLine(il[3]));
    Try("CopyTo short", () => ic.CopyTo(new Point[1], 0));
    object[] objects = words;
    Try("covariant store", () => objects[0] = 1);
    IList<object> covariant = new object[] { "x", 2 };
    covariant[1] = "y";
    Console.WriteLine(covariant[0] + " " + covariant[1] + " " + covariant.Count);

    // StringBuilder members module code uses.
    var sb = new StringBuilder("start");
    sb.Append(' ').Append("abcdef", 1, 3).Append(new[] { 'x', 'y', 'z' }).Append(new[] { 'p', 'q', 'r' }, 1, 2).Append((short)-4).Append((byte)9);
    sb.Insert(0, '[').Append(']').AppendLine().AppendFormat("{0}/{1}", 1, 2);
    Console.WriteLine(sb.ToString() + " " + sb.Length + " " + sb.ToString(1, 5) + " " + (sb.Capacity >= sb.Length));
    sb.Replace("start", "S").Remove(0, 1);
    sb.Length = 4;
    Console.WriteLine(sb + "|" + sb[2]);
    Try("Append range", () => sb.Append("abc", 2, 5));
    Try("ToString range", () => sb.ToString(3, 9));
  }
}
