// Number formatting and parsing as programs see it: ToString with formats, Parse,
// TryParse, CompareTo, and String.Format items.
using System;

class NumberText {
  static void TryInt(string s) {
    int v;
    bool ok = int.TryParse(s, out v);
    Console.Write("[" + s + "]" + ok + v + " ");
  }

  static void ParseOrError(string s) {
    try {
      Console.Write(int.Parse(s) + " ");
    } catch (FormatException e) {
      Console.Write("format(" + e.Message + ") ");
    } catch (OverflowException e) {
      Console.Write("overflow(" + e.Message + ") ");
    }
  }

  static void Main() {
    Console.WriteLine(42.ToString() + " " + (-42).ToString("D5") + " " + 255.ToString("X") + " " + 255.ToString("x4") + " " + 1234567.ToString("N0") + " " + 1234567.ToString("N"));
    Console.WriteLine(0.5.ToString("P0") + " " + 12.345.ToString("F1") + " " + 12.345.ToString("E2") + " " + 12.345.ToString("G3") + " " + 1.005.ToString("F2") + " " + 2.5.ToString("F0"));
    Console.WriteLine(double.MaxValue.ToString("R") + " " + (0.1 + 0.2).ToString("R") + " " + 0.1.ToString("G17") + " " + 1e-10 + " " + 1e21);
    Console.WriteLine(1.5f.ToString() + " " + (1f / 3).ToString() + " " + 16777216f + " " + (1f / 3).ToString("R") + " " + 3.25f.ToString("F3"));
    Console.WriteLine(12.5.ToString("0.00") + " " + 1234.5.ToString("#,##0.0") + " " + 7.ToString("000") + " " + (-7.5).ToString("0.0;(0.0)") + " " + 0.ToString("0;-0;zero"));
    Console.WriteLine(long.MinValue.ToString() + " " + ulong.MaxValue.ToString("N0") + " " + ((byte)200).ToString("X") + " " + ((sbyte)-2).ToString("X") + " " + ((short)-1).ToString("X"));
    Console.WriteLine('z'.ToString() + true.ToString() + false + " " + 3.0 + " " + (-0.0) + " " + double.NaN + " " + (1 / 0.0));
    Console.WriteLine(string.Format("[{0,8:F3}] [{1,-8}] [{2:X8}] [{0:E1}] {{braces}}", Math.PI, "left", 48879));
    Console.WriteLine(string.Format("{0}{1}{2}{3}{4}", 1, 'c', 2.5, true, "s") + string.Format("|{0,4}|{0,-4}|", 7));
    Console.WriteLine(int.Parse("  -123 ") + " " + long.Parse("9000000000") + " " + double.Parse("1.5e3") + " " + double.Parse("-0.25") + " " + float.Parse("2.5") + " " + byte.Parse("255"));
    TryInt("12"); TryInt("-0"); TryInt("abc"); TryInt(""); TryInt("2147483648"); TryInt(" 7 "); TryInt("1.5"); TryInt(null);
    Console.WriteLine();
    double d;
    Console.WriteLine(double.TryParse("3.75", out d) + " " + d + " " + double.TryParse("x", out d) + " " + d + " " + double.TryParse("1e400", out d) + " " + d);
    ParseOrError("99999999999"); ParseOrError("12a"); ParseOrError("-2147483648");
    Console.WriteLine();
    Console.WriteLine(5.CompareTo(3) + " " + 3.CompareTo(5) + " " + 4.CompareTo(4) + " " + 2.5.CompareTo(3.5) + " " + "b".CompareTo("a") + " " + 10L.CompareTo(10L));
    Console.WriteLine(bool.Parse("True") + " " + bool.Parse(" false ") + " " + char.Parse("q"));
    int count = 3;
    double ratio = 2.0 / 3;
    Console.WriteLine($"{count} of {ratio:P1} {ratio,10:F4}| {count:X2} {ratio}");
  }
}
