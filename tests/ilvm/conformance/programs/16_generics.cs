// Generics defined in the module: classes, methods, constraints, static fields per
// instantiation, generic interfaces and a generic virtual method.
using System;
using System.Collections.Generic;

interface IShape { double Area(); }
class Sq : IShape { public double S; public Sq(double s) { S = s; } public double Area() { return S * S; } }

class Stack<T> {
  T[] items = new T[2];
  int count;
  public static int Instances;
  public Stack() { Instances++; }
  public void Push(T item) {
    if (count == items.Length) { var bigger = new T[count * 2]; Array.Copy(items, bigger, count); items = bigger; }
    items[count++] = item;
  }
  public T Pop() { return items[--count]; }
  public int Count { get { return count; } }
  public T PeekOr(T fallback) { return count > 0 ? items[count - 1] : fallback; }
}

class Pair<TFirst, TSecond> {
  public TFirst First; public TSecond Second;
  public Pair(TFirst f, TSecond s) { First = f; Second = s; }
  public Pair<TSecond, TFirst> Swap() { return new Pair<TSecond, TFirst>(Second, First); }
  public override string ToString() { return "<" + First + ", " + Second + ">"; }
}

class Factory<T> where T : new() { public T Make() { return new T(); } }
class Made { public int Id = 17; }

class Visitor {
  public virtual string Visit<T>(T value) { return "base visit " + value; }
}
class LoudVisitor : Visitor {
  public override string Visit<T>(T value) { return "loud visit " + value + " / " + base.Visit(value); }
}

interface IConverter<TIn, TOut> { TOut Convert(TIn value); }
class Stringify : IConverter<int, string> { public string Convert(int v) { return "#" + v; } }

class Node<T> where T : IComparable<T> {
  public T Value; public Node<T> Left, Right;
  public Node(T v) { Value = v; }
  public void Insert(T v) {
    if (v.CompareTo(Value) < 0) { if (Left == null) Left = new Node<T>(v); else Left.Insert(v); }
    else { if (Right == null) Right = new Node<T>(v); else Right.Insert(v); }
  }
  public void Walk(List<T> into) { if (Left != null) Left.Walk(into); into.Add(Value); if (Right != null) Right.Walk(into); }
}

class Generics {
  static T Max<T>(T a, T b) where T : IComparable<T> { return a.CompareTo(b) >= 0 ? a : b; }
  static double TotalArea<T>(List<T> shapes) where T : IShape { double t = 0; foreach (T s in shapes) t += s.Area(); return t; }
  static void Swap<T>(ref T a, ref T b) { T t = a; a = b; b = t; }
  static string Describe<T>(T value) where T : class { return value == null ? "null" : value.ToString(); }
  static T FirstOrDefault<T>(List<T> list) { return list.Count > 0 ? list[0] : default(T); }
  static TOut[] Map<TIn, TOut>(TIn[] src, Func<TIn, TOut> f) { var r = new TOut[src.Length]; for (int i = 0; i < src.Length; i++) r[i] = f(src[i]); return r; }

  static void Main() {
    var ints = new Stack<int>();
    for (int i = 0; i < 5; i++) ints.Push(i * i);
    var strs = new Stack<string>();
    strs.Push("a"); strs.Push("b");
    new Stack<string>();
    Console.WriteLine("stack " + ints.Pop() + " " + ints.Pop() + " " + ints.Count + " " + strs.Pop() + " " + strs.PeekOr("none"));
    Console.WriteLine("instances " + Stack<int>.Instances + " " + Stack<string>.Instances + " " + Stack<double>.Instances);
    var p = new Pair<string, int>("x", 1);
    Console.WriteLine("pair " + p + " " + p.Swap() + " " + p.Swap().First);
    Console.WriteLine("max " + Max(3, 9) + " " + Max("pear", "apple") + " " + Max(2.5, -1.0));
    Console.WriteLine("constraint " + TotalArea(new List<Sq> { new Sq(2), new Sq(3) }) + " " + new Factory<Made>().Make().Id);
    int a = 1, b = 2;
    Swap(ref a, ref b);
    string s1 = "one", s2 = "two";
    Swap(ref s1, ref s2);
    Console.WriteLine("swap " + a + b + " " + s1 + s2 + " " + Describe("cls") + " " + Describe<string>(null));
    Console.WriteLine("default " + FirstOrDefault(new List<int>()) + " [" + FirstOrDefault(new List<string>()) + "] " + FirstOrDefault(new List<double> { 4.5 }));
    Visitor v = new LoudVisitor();
    Console.WriteLine(v.Visit(42));
    Console.WriteLine(v.Visit("str"));
    Console.WriteLine(new Visitor().Visit(1.5));
    IConverter<int, string> conv = new Stringify();
    Console.WriteLine("iface " + conv.Convert(5));
    string[] mapped = Map(new[] { 1, 2, 3 }, x => "v" + x * 2);
    Console.WriteLine("map " + string.Join(",", mapped));
    var root = new Node<int>(50);
    foreach (int x in new[] { 30, 70, 20, 40, 60, 80, 35 }) root.Insert(x);
    var sorted = new List<int>();
    root.Walk(sorted);
    Console.WriteLine("tree " + string.Join(" ", sorted));
    var words = new Node<string>("m");
    foreach (string w in new[] { "c", "x", "a" }) words.Insert(w);
    var ws = new List<string>();
    words.Walk(ws);
    Console.WriteLine("tree " + string.Join(" ", ws));
    var nested = new Dictionary<string, Pair<int, List<string>>>();
    nested["k"] = new Pair<int, List<string>>(1, new List<string> { "deep" });
    Console.WriteLine("nested " + nested["k"].Second[0]);
  }
}
