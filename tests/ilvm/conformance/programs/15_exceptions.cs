// Exceptions: try/catch/finally order, throw and rethrow, custom exceptions, filters by
// type, the runtime's own exceptions, and using/IDisposable.
using System;

class GameException : Exception {
  public int Code;
  public GameException(string message, int code) : base(message) { Code = code; }
}

class FatalException : GameException {
  public FatalException(string message) : base(message, 99) { }
}

class Resource : IDisposable {
  string name;
  public Resource(string name) { this.name = name; Console.WriteLine("open " + name); }
  public void Dispose() { Console.WriteLine("dispose " + name); }
}

class Node { public Node Next; public int Value; }

class Exceptions {
  static int depth;

  static void Thrower(int kind) {
    if (kind == 0) throw new GameException("game failure", 7);
    if (kind == 1) throw new FatalException("fatal failure");
    if (kind == 2) throw new InvalidOperationException("bad state");
    throw new ArgumentException("bad argument");
  }

  static string Classify(int kind) {
    try {
      Thrower(kind);
      return "none";
    } catch (FatalException e) {
      return "fatal " + e.Message + " " + e.Code;
    } catch (GameException e) {
      return "game " + e.Message + " " + e.Code;
    } catch (InvalidOperationException e) {
      return "invalid " + e.Message;
    } catch (Exception e) {
      return "other " + e.Message;
    }
  }

  static int FinallyOrder() {
    int x = 1;
    try {
      Console.Write("try ");
      return x;
    } finally {
      x = 100;
      Console.Write("finally ");
    }
  }

  static void Rethrow() {
    try {
      Thrower(0);
    } catch (GameException e) {
      Console.Write("caught once ");
      e.Code++;
      throw;
    }
  }

  static void Wrap() {
    try {
      Thrower(2);
    } catch (Exception e) {
      throw new GameException("wrapped: " + e.Message, 1);
    }
  }

  static void Recurse() {
    depth++;
    try {
      if (depth < 5) Recurse(); else throw new GameException("deep", depth);
    } finally {
      Console.Write("unwind" + depth-- + " ");
    }
  }

  static void Runtime(int kind) {
    try {
      if (kind == 0) { Node n = null; Console.WriteLine(n.Value); }
      if (kind == 1) { int[] a = new int[3]; int i = 3; a[i] = 1; }
      if (kind == 2) { int zero = 0; Console.WriteLine(10 / zero); }
      if (kind == 3) { object o = "text"; int bad = (int)o; Console.WriteLine(bad); }
      if (kind == 4) { object o = new Node(); string s = (string)o; Console.WriteLine(s); }
      if (kind == 5) { long zero = 0; Console.WriteLine(10L % zero); }
      if (kind == 6) { string s = null; Console.WriteLine(s.Length); }
      if (kind == 7) { object[] arr = new string[1]; arr[0] = 1; }
    } catch (NullReferenceException e) {
      Console.WriteLine(kind + " null reference: " + e.Message);
    } catch (IndexOutOfRangeException e) {
      Console.WriteLine(kind + " index out of range: " + e.Message);
    } catch (DivideByZeroException e) {
      Console.WriteLine(kind + " divide by zero: " + e.Message);
    } catch (InvalidCastException) {
      Console.WriteLine(kind + " invalid cast");
    } catch (OverflowException) {
      Console.WriteLine(kind + " overflow");
    } catch (ArrayTypeMismatchException) {
      Console.WriteLine(kind + " array type mismatch");
    }
  }

  static void Main() {
    for (int k = 0; k < 4; k++) Console.WriteLine(Classify(k));
    Console.WriteLine("returned " + FinallyOrder());
    try { Rethrow(); } catch (GameException e) { Console.WriteLine("caught again " + e.Message + " " + e.Code); }
    try { Wrap(); } catch (GameException e) { Console.WriteLine(e.Message); }
    try { Recurse(); } catch (GameException e) { Console.WriteLine("from depth " + e.Code); }
    for (int k = 0; k < 8; k++) Runtime(k);
    using (var r = new Resource("file")) {
      Console.WriteLine("using body");
    }
    try {
      using (new Resource("outer"))
      using (new Resource("inner")) {
        throw new GameException("inside using", 0);
      }
    } catch (GameException e) {
      Console.WriteLine("after using: " + e.Message);
    }
    try {
      try { throw new GameException("first", 1); }
      finally { Console.WriteLine("inner finally"); }
    } catch (Exception e) {
      Console.WriteLine("outer catch " + e.Message + " is game " + (e is GameException));
    }
    Exception plain = new Exception("plain message");
    Console.WriteLine(plain.Message + " | " + new InvalidOperationException("op").Message + " | " + new ArgumentNullException("param").ParamName);
    for (int i = 0; i < 3; i++) {
      try {
        if (i < 2) continue;
        Console.Write("body" + i + " ");
      } finally {
        Console.Write("finally" + i + " ");
      }
    }
    Console.WriteLine();
    try { throw new FatalException("typed"); }
    catch (Exception e) when (e is GameException) { Console.WriteLine("filter matched " + e.Message); }
  }
}
