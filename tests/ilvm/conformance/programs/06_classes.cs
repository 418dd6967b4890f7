// Classes: inheritance, abstract, virtual/override, base calls, constructors chaining,
// static fields and static constructors on first use, nested classes, object methods.
using System;

abstract class Shape {
  public static int Created;
  protected string name;
  protected Shape(string name) { this.name = name; Created++; }
  public abstract double Area();
  public virtual string Describe() { return name + " area " + Area(); }
  public override string ToString() { return "Shape(" + name + ")"; }
}

class Rect : Shape {
  protected double w, h;
  public Rect(double w, double h) : this("rect", w, h) { }
  protected Rect(string n, double w, double h) : base(n) { this.w = w; this.h = h; }
  public override double Area() { return w * h; }
}

class Square : Rect {
  public Square(double s) : base("square", s, s) { }
  public override string Describe() { return "[" + base.Describe() + "]"; }
}

class Circle : Shape {
  double r;
  public Circle(double r) : base("circle") { this.r = r; }
  public override double Area() { return 3 * r * r; }
  public sealed override string Describe() { return "round " + base.Describe(); }
}

class Hider : Rect {
  public Hider() : base(1, 2) { }
  public new string Describe() { return "hidden"; }
}

class Log {
  public static string Text = "";
  public static void Add(string s) { Text += s + ";"; }
}

class Lazy {
  public static int Value;
  static Lazy() { Log.Add("Lazy cctor"); Value = 42; }
  public static void Touch() { Log.Add("Lazy touch"); }
}

class Eager {
  public static int Value = Init();
  static int Init() { return 7; }
}

class Outer {
  int secret = 5;
  public class Inner {
    public int Read(Outer o) { return o.secret * 2; }
  }
  class Private { public static string Hello() { return "private nested"; } }
  public static string CallPrivate() { return Private.Hello(); }
}

class Counter {
  int count;
  public Counter Inc() { count++; return this; }
  public int Count { get { return count; } }
}

class Point {
  public int X, Y;
  public Point(int x, int y) { X = x; Y = y; }
  public override bool Equals(object o) { var p = o as Point; return p != null && p.X == X && p.Y == Y; }
  public override int GetHashCode() { return X * 31 + Y; }
}

class Classes {
  static void Main() {
    Shape[] shapes = { new Rect(2, 3), new Square(4), new Circle(1) };
    foreach (Shape s in shapes) Console.WriteLine(s.Describe() + " " + s.ToString());
    Console.WriteLine("created " + Shape.Created);
    Hider h = new Hider();
    Rect asRect = h;
    Console.WriteLine(h.Describe() + " / " + asRect.Describe());
    Log.Add("main start");
    Lazy.Touch();
    Log.Add("before value");
    int v = Lazy.Value;
    Log.Add("value " + v);
    Log.Add("eager " + Eager.Value);
    Console.WriteLine(Log.Text);
    Console.WriteLine(new Outer.Inner().Read(new Outer()) + " " + Outer.CallPrivate());
    Console.WriteLine("chain " + new Counter().Inc().Inc().Inc().Count);
    object o = new object();
    Console.WriteLine(o.ToString() + " " + o.Equals(o) + " " + o.Equals(new object()) + " " + new Counter().ToString());
    Point p1 = new Point(1, 2), p2 = new Point(1, 2);
    Console.WriteLine("equals " + p1.Equals(p2) + " same " + (p1 == p2) + " hash " + (p1.GetHashCode() == p2.GetHashCode()) + " " + p1.GetHashCode());
    Console.WriteLine("ref equals " + object.ReferenceEquals(p1, p1) + " " + object.ReferenceEquals(p1, p2));
  }
}
