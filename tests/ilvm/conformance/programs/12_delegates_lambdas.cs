// Delegates single and multicast, += and -=, Func/Action/Comparison, lambdas and closures.
using System;
using System.Collections.Generic;

delegate int BinaryOp(int a, int b);
delegate void Notify(string message);

class Calculator {
  int bias;
  public Calculator(int bias) { this.bias = bias; }
  public int AddBiased(int a, int b) { return a + b + bias; }
  public virtual string Name() { return "calc"; }
}

class Delegates {
  static int Mul(int a, int b) { return a * b; }
  static string log = "";
  static void First(string m) { log += "first:" + m + " "; }
  static void Second(string m) { log += "second:" + m + " "; }

  static Func<int> MakeCounter() {
    int count = 0;
    return () => ++count;
  }

  static List<Func<int>> MakeAll() {
    var list = new List<Func<int>>();
    for (int i = 0; i < 3; i++) {
      int captured = i;
      list.Add(() => captured * 10);
    }
    return list;
  }

  static void Main() {
    BinaryOp op = Mul;
    Console.WriteLine("static " + op(6, 7));
    var calc = new Calculator(100);
    op = calc.AddBiased;
    Console.WriteLine("instance " + op(1, 2) + " invoke " + op.Invoke(3, 4));
    op = (x, y) => x - y;
    Console.WriteLine("lambda " + op(10, 3));
    Notify n = First;
    n += Second;
    n += First;
    n("a");
    n -= First;
    n("b");
    n -= Second;
    n -= First;
    Console.WriteLine(log + (n == null));
    Func<int, int> square = x => x * x;
    Func<int, int, int> add = (x, y) => x + y;
    Action<string> print = s => Console.WriteLine("action " + s);
    print("" + square(9) + " " + add(2, 3));
    Func<int> c1 = MakeCounter(), c2 = MakeCounter();
    c1(); c1();
    Console.WriteLine("counters " + c1() + " " + c2());
    var fs = MakeAll();
    Console.WriteLine("captured " + fs[0]() + " " + fs[1]() + " " + fs[2]());
    int shared = 1;
    Action inc = () => shared *= 2;
    inc(); inc(); inc();
    Console.WriteLine("shared " + shared);
    Func<int, Func<int, int>> adder = x => y => x + y;
    Console.WriteLine("curried " + adder(10)(5));
    Comparison<int> desc = (x, y) => y.CompareTo(x);
    var nums = new List<int> { 5, 2, 8, 1 };
    nums.Sort(desc);
    Console.WriteLine("sorted " + string.Join(",", nums));
    nums.Sort((x, y) => x - y);
    Console.WriteLine("sorted up " + string.Join(",", nums));
    Func<int, int> multi = x => { Console.Write("m1 "); return x + 1; };
    multi += x => { Console.Write("m2 "); return x * 100; };
    Console.WriteLine("multicast returns last " + multi(3));
    Action chain = null;
    chain += () => Console.Write("one ");
    chain += () => Console.Write("two ");
    chain?.Invoke();
    Console.WriteLine();
    Func<Calculator, string> virt = k => k.Name();
    Console.WriteLine("method group on virtual " + virt(calc));
    BinaryOp nested = delegate (int x, int y) { return x % y; };
    Console.WriteLine("anonymous " + nested(17, 5));
  }
}
