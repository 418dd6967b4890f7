// Iterators with yield return and yield break, lazy evaluation, foreach over them, and
// hand-written enumerators.
using System;
using System.Collections;
using System.Collections.Generic;

class Range : IEnumerable<int> {
  int from, to;
  public Range(int from, int to) { this.from = from; this.to = to; }
  public IEnumerator<int> GetEnumerator() { for (int i = from; i < to; i++) yield return i; }
  IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
}

class Countdown : IEnumerator {
  int n;
  public Countdown(int n) { this.n = n + 1; }
  public bool MoveNext() { n--; return n > 0; }
  public object Current { get { return n; } }
  public void Reset() { }
}

class Iterators {
  static IEnumerable<int> Evens(int limit) {
    for (int i = 0; ; i += 2) {
      if (i > limit) yield break;
      yield return i;
    }
  }

  static IEnumerable<string> Traced() {
    Console.Write("[start] ");
    yield return "a";
    Console.Write("[middle] ");
    yield return "b";
    Console.Write("[end] ");
  }

  static IEnumerable<int> WithFinally() {
    try {
      yield return 1;
      yield return 2;
      yield return 3;
    } finally {
      Console.Write("[finally] ");
    }
  }

  static IEnumerable<int> Fib() {
    int a = 0, b = 1;
    while (true) { yield return a; int t = a + b; a = b; b = t; }
  }

  static IEnumerable<T> Take<T>(IEnumerable<T> src, int count) {
    if (count <= 0) yield break;
    foreach (T item in src) {
      yield return item;
      if (--count == 0) yield break;
    }
  }

  static IEnumerable Untyped() { yield return 1; yield return "two"; }

  static void Main() {
    foreach (int e in Evens(10)) Console.Write(e + " ");
    Console.WriteLine();
    foreach (string s in Traced()) Console.Write(s + " ");
    Console.WriteLine();
    foreach (int v in WithFinally()) {
      Console.Write(v + " ");
      if (v == 2) break;
    }
    Console.WriteLine();
    foreach (int f in Take(Fib(), 12)) Console.Write(f + " ");
    Console.WriteLine();
    int sum = 0;
    foreach (int r in new Range(1, 101)) sum += r;
    Console.WriteLine("range sum " + sum);
    IEnumerator<int> it = Evens(4).GetEnumerator();
    while (it.MoveNext()) Console.Write("manual " + it.Current + " ");
    it.Dispose();
    Console.WriteLine();
    var cd = new Countdown(3);
    while (cd.MoveNext()) Console.Write(cd.Current + " ");
    Console.WriteLine();
    foreach (object o in Untyped()) Console.Write(o + " ");
    Console.WriteLine();
    IEnumerable<int> lazy = Evens(100);
    IEnumerator<int> e1 = lazy.GetEnumerator(), e2 = lazy.GetEnumerator();
    e1.MoveNext(); e1.MoveNext(); e2.MoveNext();
    Console.WriteLine("independent " + e1.Current + " " + e2.Current);
  }
}
