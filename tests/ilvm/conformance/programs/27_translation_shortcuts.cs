// Shapes the translator shortens: fields read through a variable's address,
// value elements loaded by address, values stored and loaded back, calls that
// do nothing, small calls and returns, branches to returns, compares with constants.
using System;

struct Pair {
  public int A;
  public long B;
  public Pair(int a, long b) { A = a; B = b; }
  public int Sum() { return A + (int)B; }
  public void Bump() { A++; B += 10; }
}

struct V2 {
  public float X, Y;
  public V2(float x, float y) { X = x; Y = y; }
}
struct D2 {
  public double X, Y;
  public D2(double x, double y) { X = x; Y = y; }
}
struct Backwards {
  public int A, B;
  public Backwards(int a, int b) { B = b; A = a; }
}
struct Padded {
  public int A;
  public int B;
  public long C;
  public Padded(int a, int b) { A = a; B = b; C = 0; }
}

class Cell {
  public int Count, Step;
  public Cell Next;
  public int Total() { return Count + Step; }
  public void Advance() {
    Count++;
    Step -= 3;
  }
}

class Empty { }
class Base { public int Made; public Base() { Made = 1; } }
class Derived : Base { public int Own; public Derived() { Own = Made + 1; } }
class Counter { public static int Calls; public Counter() { Calls++; } }

class Program {
  static int Fields(Pair p, Pair q) { return p.A * 100 + q.A + (int)(p.B - q.B); }
  static long Through(Pair p) {
    p.Bump();  // the argument's address escapes into the call
    return p.A + p.B;
  }
  static int Classify(int n) { return n < 2 ? n : n > 100 ? 100 : -n; }
  static int Steps(int n) {
    int s = 0;
    for (int i = 0; i < n; i++) {
      if (i == 3) continue;
      if (i >= 7) break;
      s += i;
    }
    return s;
  }
  static Pair Swap(Pair p) {
    Pair t = p;
    Pair u = t;
    if (u.A > 0) u = new Pair((int)t.B, t.A);
    return u;
  }
  static string Products(float t, double d, float c) {
    float f1 = 1f - t * t;   // the product rounds to float before the subtraction
    float f2 = t * c + 2f;
    float f3 = 2f + t * c;
    double d1 = 1.0 - d * d;
    double d2 = d * d + 0.5;
    return ((double)f1).ToString("R") + " " + ((double)f2).ToString("R") + " " + ((double)f3).ToString("R") + " " +
           d1.ToString("R") + " " + d2.ToString("R");
  }
  static string Scaled(V2 a, float s, D2 d, double t) {
    return (a.X * s) + " " + (s * a.Y) + " " + (a.X - s) + " " + (s - a.Y) + " " + (a.Y + s) + " " + (d.X * t) + " " +
           (t - d.Y) + " " + (d.Y - t);
  }
  static float Pick(float a, float b) { return a > b ? a : b; }
  static float Copies(float f) {
    float x = f;
    float y = x;
    y += 1.5f;
    float z = Pick(x, y) - Pick(y, -x);
    return z + x * y;
  }
  static V2 MakeV2(float x, float y) { return new V2(x, y); }
  static D2 MakeD2(double x, double y) { return new D2(x, y); }
  static string Constructions() {
    V2 v = MakeV2(1.25f, -3f);
    D2 d = MakeD2(0.5, 1e10);
    Backwards b = new Backwards(3, 4);
    Padded p = new Padded(5, 6);
    return v.X + " " + v.Y + " " + d.X + " " + d.Y + " " + b.A + " " + b.B + " " + p.A + " " + p.B + " " + p.C;
  }
  static float Cross(V2 a, V2 b) { return a.X * b.Y - a.Y * b.X; }
  static float Mixed(V2 a, V2 b) { return (a.X - b.Y) + (a.Y + b.X) * (a.X * a.Y); }
  static double Wide(D2 a, D2 b) { return a.X * b.Y - (a.Y - b.X) + (a.Y + b.Y); }
  static int SumCells(Cell c) {
    int s = 0;
    for (; c != null; c = c.Next) s = s + c.Count + c.Step;
    return s;
  }
  static int Inc(ref int v) {
    v += 10;
    return v;
  }
  static void Set(out int v) { v = 42; }
  // Loads of a variable whose address is taken, pending while a call writes it.
  static void ThroughAddresses() {
    int x = 1;
    int y = x + Inc(ref x) + x;
    int z;
    int w = 5;
    int sum = w + (int.TryParse("7", out z) ? z : 0) + z;
    int q = 3;
    int r = q * 2 + q.ToString().Length + q;
    int o = 9;
    int t = o - Inc(ref o) - o;
    Set(out o);
    Console.WriteLine("addresses " + y + " " + x + " " + sum + " " + r + " " + t + " " + o);
  }
  static int CountUp(int[] a) {
    int s = 0;
    for (int i = 0; i < a.Length; i++) s += a[i];
    return s;
  }
  static long Sieve(int limit) {
    bool[] composite = new bool[limit + 1];
    long found = 0;
    for (int i = 2; i <= limit; i++) {
      if (composite[i]) continue;
      found += i;
      for (long j = (long)i * i; j <= limit; j += i) composite[j] = true;
    }
    return found;
  }
  static string Immediates(int v) {
    int shift = 33;
    uint u = (uint)v;
    return (v * -3) + " " + (v & 0xFF) + " " + (v | 5) + " " + (v ^ -1) + " " + (v << 3) + " " + (v >> 2) + " " +
           (u >> 28) + " " + (v - int.MinValue) + " " + (v + int.MaxValue) + " " + (v << shift) + " " + (v * 65599);
  }
  static int Fib(int n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); }
  static int Deep(int n) { return n == 0 ? 0 : 1 + Deep(n - 1); }
  static int Thrower(int n) {
    if (n > 2) throw new InvalidOperationException("deep " + n);
    return Thrower(n + 1) + 1;
  }

  static void Main() {
    var a = new Pair(3, 40);
    var b = new Pair(5, 7);
    Console.WriteLine("fields " + Fields(a, b));
    Console.WriteLine("through " + Through(a) + " unchanged " + a.A + " " + a.B);
    Pair[] ps = { new Pair(1, 2), new Pair(3, 4), new Pair(5, 6) };
    long total = 0;
    for (int i = 0; i < ps.Length; i++) {
      Pair p = ps[i];
      total += p.Sum() * (i + 1);
    }
    ps[1].Bump();
    Console.WriteLine("elements " + total + " bumped " + ps[1].A + " " + ps[1].B);
    try {
      Pair none = ps[3];
      Console.WriteLine("no raise " + none.A);
    } catch (IndexOutOfRangeException) {
      Console.WriteLine("index raises");
    }
    Pair s = Swap(new Pair(8, 9));
    Console.WriteLine("swap " + s.A + " " + s.B);
    Console.WriteLine("empty " + (new Empty() != null) + " derived " + new Derived().Own);
    for (int i = 0; i < 3; i++) new Counter();
    Console.WriteLine("counted " + Counter.Calls);
    Console.WriteLine("classify " + Classify(1) + " " + Classify(50) + " " + Classify(500));
    Console.WriteLine("steps " + Steps(20));
    var u = new V2(1.5f, -2f);
    var w = new V2(4f, 0.25f);
    V2 local = u;
    Console.WriteLine("floats " + Cross(u, w) + " " + Mixed(u, w) + " " + (local.X * w.X - local.Y * w.Y));
    Console.WriteLine("doubles " + Wide(new D2(0.5, 3), new D2(-1, 2)));
    var cells = new Cell { Count = 2, Step = 5, Next = new Cell { Count = 7, Step = -1 } };
    Console.WriteLine("cells " + SumCells(cells));
    try {
      Console.WriteLine("no raise " + SumCells(new Cell { Next = new Cell { Next = null } }) + (cells.Next.Next.Count + 1));
    } catch (NullReferenceException) {
      Console.WriteLine("null field raises");
    }
    var c1 = new Cell { Count = 1, Step = 10 };
    var c2 = new Cell { Count = 100, Step = 0 };
    c1.Advance();
    c2.Count += 7;
    c1.Step = c2.Count + 1;
    Console.WriteLine("updates " + c1.Count + " " + c1.Step + " " + c2.Count);
    Cell noCell = null;
    try { noCell.Count++; } catch (NullReferenceException) { Console.WriteLine("null update raises"); }
    var noList = (System.Collections.Generic.List<int>)null;
    try { Console.WriteLine(noCell.Total()); } catch (NullReferenceException) { Console.WriteLine("null receiver raises"); }
    try { Console.WriteLine(noList.Count); } catch (NullReferenceException) { Console.WriteLine("null list raises"); }
    ThroughAddresses();
    Console.WriteLine("float copies " + Copies(2.25f) + " " + Copies(-7f) + " " + Pick(float.NaN, 1f) + " " + Pick(-0f, 0f));
    Console.WriteLine("scaled " + Scaled(new V2(1.5f, -4f), 2.5f, new D2(3, 0.25), -2));
    Console.WriteLine("products " + Products(1.000244140625f, 1.0000000149011612, 3f));
    Console.WriteLine("constructions " + Constructions() + " / " + Constructions());
    Console.WriteLine("immediates " + Immediates(-77) + " / " + Immediates(123456789));
    Func<int, int> twice = n => n * 2;
    Func<int, int, int> both = (x, y) => x - y;
    Console.WriteLine("funcs " + twice(21) + " " + both(10, 4));
    Console.WriteLine("lengths " + CountUp(new[] { 4, 5, 6 }) + " " + CountUp(new int[0]) + " sieve " + Sieve(100));
    try {
      Console.WriteLine(CountUp(null));
    } catch (NullReferenceException) {
      Console.WriteLine("null array raises");
    }
    Console.WriteLine("fib " + Fib(20) + " deep " + Deep(10000));
    try {
      Thrower(0);
    } catch (InvalidOperationException e) {
      Console.WriteLine("caught " + e.Message);
    }
  }
}
