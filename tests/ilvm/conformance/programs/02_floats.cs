// Floating point: float and double arithmetic, conversions, Math, special values.
using System;

class Floats {
  static void Main() {
    double a = 10.0, b = 3.0;
    Console.WriteLine("double " + (a + b) + " " + (a - b) + " " + (a * b) + " " + (a / b) + " " + (a % b));
    float f = 10f, g = 3f;
    Console.WriteLine("float " + (f + g) + " " + (f - g) + " " + (f * g) + " " + (f / g) + " " + (f % g));
    Console.WriteLine("mixed " + (1 / 3.0) + " " + (1f / 3) + " " + (0.1 + 0.2) + " " + (0.1f + 0.2f));
    Console.WriteLine("special " + (1.0 / 0) + " " + (-1.0 / 0) + " " + (0.0 / 0) + " " + (-0.0));
    double nan = double.NaN;
    Console.WriteLine("nan compare " + (nan == nan) + " " + (nan != nan) + " " + (nan < 1) + " " + double.IsNaN(nan));
    Console.WriteLine("to int " + (int)3.99 + " " + (int)-3.99 + " " + (long)1e15 + " " + (int)2.5f + " " + (uint)3.7);
    Console.WriteLine("from int " + (double)int.MaxValue + " " + (float)int.MaxValue + " " + (double)long.MaxValue + " " + (float)16777217);
    Console.WriteLine("from unsigned " + (double)uint.MaxValue + " " + (double)ulong.MaxValue);
    Console.WriteLine("narrow " + (float)0.1 + " " + (double)0.1f + " " + (float)1e40);
    // Rounding inputs come from variables: the reference runtime folds a constant
    // Math.Round(2.5) to 3, against its own run-time answer (2, to even).
    double half = 2.5, three_half = 3.5, minus_half = -2.5;
    Console.WriteLine("Math " + Math.Sqrt(2) + " " + Math.Abs(-4.5) + " " + Math.Floor(-2.5) + " " + Math.Ceiling(2.1) + " " + Math.Round(half) + " " + Math.Round(three_half) + " " + Math.Round(minus_half));
    Console.WriteLine("Math2 " + Math.Max(3, 7) + " " + Math.Min(-1.5, 2.0) + " " + Math.Pow(2, 10) + " " + Math.Abs(-7) + " " + Math.Sign(-3.2));
    Console.WriteLine("trig " + Math.Sin(0) + " " + Math.Cos(0) + " " + Math.Atan2(1, 1) + " " + Math.PI + " " + Math.E);
    Console.WriteLine("big " + 1e15 + " " + 1e16 + " " + 123456789.123 + " " + 1.0e-5 + " " + 0.0001 + " " + double.MaxValue + " " + float.MaxValue);
    double sum = 0;
    for (int i = 1; i <= 100; i++) sum += 1.0 / i;
    Console.WriteLine("harmonic " + sum);
    float fs = 0;
    for (int i = 0; i < 1000; i++) fs += 0.1f;
    Console.WriteLine("float accumulate " + fs);
    double d = 5;
    d++; d *= 1.5; d -= 0.25;
    Console.WriteLine("compound " + d + " neg " + (-d));
    long l = 1L << 53;
    Console.WriteLine("long to double " + (double)(l + 1) + " back " + (long)(double)(l + 1));
  }
}
