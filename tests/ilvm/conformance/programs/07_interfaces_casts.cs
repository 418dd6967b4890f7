// Interfaces (implicit and explicit), interface inheritance, is/as/casts and type tests.
using System;

interface IGreeter { string Greet(string who); }
interface INamed { string Name { get; } }
interface ILoud : IGreeter { string Shout(); }

class Friendly : IGreeter, INamed {
  public string Greet(string who) { return "hi " + who; }
  public string Name { get { return "friendly"; } }
}

class Formal : ILoud {
  string IGreeter.Greet(string who) { return "good day, " + who; }
  public string Greet(string who) { return "public greet " + who; }
  public string Shout() { return "HELLO"; }
}

class Base { public virtual string Who() { return "base"; } }
class Derived : Base, INamed {
  public override string Who() { return "derived"; }
  public string Name { get { return "derived name"; } }
}

class Casts {
  static string Kind(object o) {
    if (o is int) return "int " + (int)o;
    if (o is string) return "string " + (string)o;
    if (o is Derived) return "derived";
    if (o is Base) return "base";
    if (o is INamed) return "named " + ((INamed)o).Name;
    if (o == null) return "null";
    return "other";
  }

  static void Main() {
    IGreeter g = new Friendly();
    Console.WriteLine(g.Greet("ann") + " " + ((INamed)g).Name);
    Formal f = new Formal();
    IGreeter fg = f;
    ILoud fl = f;
    Console.WriteLine(f.Greet("bob") + " | " + fg.Greet("bob") + " | " + fl.Greet("cy") + " | " + fl.Shout());
    object[] things = { 5, "five", new Derived(), new Base(), new Friendly(), null, 5.0 };
    foreach (object o in things) Console.Write(Kind(o) + "; ");
    Console.WriteLine();
    object d = new Derived();
    Base b = d as Base;
    INamed n = d as INamed;
    IGreeter none = d as IGreeter;
    string str = d as string;
    Console.WriteLine(b.Who() + " " + n.Name + " " + (none == null) + " " + (str == null));
    Base plain = new Base();
    Derived notDerived = plain as Derived;
    Console.WriteLine("as failed " + (notDerived == null) + " is " + (plain is Derived) + " " + (d is INamed));
    object boxed = 3;
    Console.WriteLine("boxed as int? " + ((boxed as int?) ?? -1) + " as string " + ((boxed as string) ?? "none"));
    IGreeter[] arr = { new Friendly(), new Formal() };
    foreach (var x in arr) Console.Write(x.Greet("z") + "; ");
    Console.WriteLine();
    object arrObj = new string[] { "a" };
    Console.WriteLine("array is object[] " + (arrObj is object[]) + " is string[] " + (arrObj is string[]) + " is int[] " + (arrObj is int[]));
  }
}
