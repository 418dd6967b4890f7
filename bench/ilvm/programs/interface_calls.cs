// Interface calls at sites that see several receiver types: a plain interface,
// a generic one and one implemented by a struct through a constrained call.
using System;

interface IShape { int Area(); int Scale(int k); }
interface IStore<T> { T Get(int i); void Put(int i, T v); }

class Square : IShape { int s; public Square(int s) { this.s = s; } public int Area() { return s * s; } public int Scale(int k) { return s * k; } }
class Rect : IShape { int w, h; public Rect(int w, int h) { this.w = w; this.h = h; } public int Area() { return w * h; } public int Scale(int k) { return (w + h) * k; } }
class Tri : IShape { int b, h; public Tri(int b, int h) { this.b = b; this.h = h; } public int Area() { return b * h / 2; } public int Scale(int k) { return b * k - h; } }
class Dot : IShape { public int Area() { return 1; } public int Scale(int k) { return k; } }

class ArrayStore : IStore<int> { int[] a = new int[16]; public int Get(int i) { return a[i & 15]; } public void Put(int i, int v) { a[i & 15] = v; } }
class XorStore : IStore<int> { int[] a = new int[16]; public int Get(int i) { return a[i & 15] ^ 0x55; } public void Put(int i, int v) { a[i & 15] = v ^ 0x55; } }

struct Counter : IComparable<Counter> { public int n; public int CompareTo(Counter o) { return n - o.n; } }

class InterfaceCalls {
  static int Compare<T>(T a, T b) where T : IComparable<T> { return a.CompareTo(b); }

  static void Main() {
    IShape[] shapes = { new Square(3), new Rect(2, 5), new Tri(4, 6), new Dot(), new Rect(7, 1) };
    IStore<int>[] stores = { new ArrayStore(), new XorStore() };
    Counter c1 = new Counter(), c2 = new Counter();
    long total = 0;
    for (int i = 0; i < 3000000; i++) {
      IShape s = shapes[i % 5];
      total += s.Area() + s.Scale(i & 7);
      IStore<int> st = stores[i & 1];
      st.Put(i, (int)(total & 0xFFFF));
      total += st.Get(i + 3);
      c1.n = i & 31; c2.n = i & 15;
      total += Compare(c1, c2);
    }
    Console.WriteLine("interface calls " + total);
  }
}
