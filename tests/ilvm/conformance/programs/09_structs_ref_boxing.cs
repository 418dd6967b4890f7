// Structs and value semantics, ref and out parameters, boxing and unboxing.
using System;

struct Vec3 {
  public float X, Y, Z;
  public Vec3(float x, float y, float z) { X = x; Y = y; Z = z; }
  public static Vec3 operator +(Vec3 a, Vec3 b) { return new Vec3(a.X + b.X, a.Y + b.Y, a.Z + b.Z); }
  public static Vec3 operator *(Vec3 a, float s) { return new Vec3(a.X * s, a.Y * s, a.Z * s); }
  public float Dot(Vec3 o) { return X * o.X + Y * o.Y + Z * o.Z; }
  public void Scale(float s) { X *= s; Y *= s; Z *= s; }
  public override string ToString() { return "(" + X + ", " + Y + ", " + Z + ")"; }
}

struct Counter { public int N; public void Inc() { N++; } }

interface IBump { void Bump(); int Get(); }
struct Bumper : IBump { int n; public void Bump() { n++; } public int Get() { return n; } }

class Holder { public Vec3 V; public Counter C; }

struct Pair<T> { public T A, B; public Pair(T a, T b) { A = a; B = b; } }

class Values {
  static void Swap(ref int a, ref int b) { int t = a; a = b; b = t; }
  static void Divide(int a, int b, out int q, out int r) { q = a / b; r = a % b; }
  static void Reset(ref Vec3 v) { v = new Vec3(0, 0, 0); }
  static void Grow(ref Counter c) { c.N += 10; }
  static bool TryHalf(int v, out int half) { if (v % 2 != 0) { half = 0; return false; } half = v / 2; return true; }
  static void RefElement(ref int slot) { slot *= 3; }

  static void Main() {
    Vec3 a = new Vec3(1, 2, 3);
    Vec3 b = a;
    b.X = 100;
    Console.WriteLine(a + " " + b + " " + (a + b) + " " + (a * 2) + " dot " + a.Dot(a));
    a.Scale(2);
    Console.WriteLine("scaled " + a);
    Vec3 def = default(Vec3);
    Console.WriteLine("default " + def + " " + new Vec3());
    Vec3[] arr = new Vec3[2];
    arr[0].X = 5;
    arr[1] = arr[0];
    arr[1].Y = 6;
    Console.WriteLine("array " + arr[0] + " " + arr[1]);
    var h = new Holder();
    h.V.Z = 9;
    h.C.Inc();
    h.C.Inc();
    Counter copy = h.C;
    copy.Inc();
    Console.WriteLine("holder " + h.V + " " + h.C.N + " copy " + copy.N);
    int x = 1, y = 2;
    Swap(ref x, ref y);
    Divide(17, 5, out int q, out int r);
    Console.WriteLine("swap " + x + y + " divide " + q + " " + r);
    Reset(ref a);
    Grow(ref h.C);
    Console.WriteLine("reset " + a + " grow " + h.C.N);
    int[] nums = { 1, 2, 3 };
    RefElement(ref nums[1]);
    Console.WriteLine("ref element " + nums[1] + " tryhalf " + TryHalf(8, out int half) + half + " " + TryHalf(7, out half) + half);
    object boxed = x;
    x = 50;
    int unboxed = (int)boxed;
    Console.WriteLine("boxed " + boxed + " unboxed " + unboxed + " x " + x);
    object bv = a;
    Vec3 back = (Vec3)bv;
    back.X = 7;
    Console.WriteLine("boxed struct " + bv + " " + back);
    Bumper bump = new Bumper();
    IBump asIface = bump;
    asIface.Bump();
    asIface.Bump();
    bump.Bump();
    Console.WriteLine("interface on box " + asIface.Get() + " local " + bump.Get());
    object o1 = 5, o2 = 5;
    Console.WriteLine("box equals " + o1.Equals(o2) + " ref " + (o1 == o2) + " " + 5.Equals(5) + " " + 5.GetHashCode());
    long lv = 1L << 40;
    object lb = lv;
    double dv = 2.5;
    object db = dv;
    Console.WriteLine("boxed long " + (long)lb + " double " + (double)db + " " + lb.ToString() + " " + db);
    int? maybe = null;
    Console.WriteLine("nullable " + maybe.HasValue + " " + (maybe ?? 8) + " " + maybe.GetValueOrDefault());
    maybe = 4;
    object mb = maybe;
    Console.WriteLine("nullable set " + maybe.Value + " boxed " + mb + " " + (maybe + 1));
    var p = new Pair<double>(1.5, 2.5);
    var pc = p;
    pc.A = 0;
    Console.WriteLine("generic struct " + p.A + " " + p.B + " " + pc.A);
  }
}
