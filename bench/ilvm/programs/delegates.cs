// Delegate calls: static, instance and closure delegates, Func and a custom delegate type.
using System;

delegate int Transform(int v);

class Scaler { int k; public Scaler(int k) { this.k = k; } public int Scale(int v) { return v * k % 1000003; } }

class Delegates {
  static int Inc(int v) { return v + 1; }

  static void Main() {
    Transform t1 = Inc;
    Transform t2 = new Scaler(7).Scale;
    int offset = 13;
    Func<int, int> f = x => (x ^ offset) & 0xFFFFF;
    Func<int, int, int> g = (a, b) => a + b;
    int v = 1;
    for (int i = 0; i < 5000000; i++) {
      v = t1(v);
      v = t2(v);
      v = f(v);
      v = g(v, i) & 0xFFFFF;
    }
    Console.WriteLine("delegates " + v);
  }
}
