// Enums as module code uses them: ToString with and without [Flags] and with
// each format letter, Parse and TryParse of names, lists and numbers, the
// names and values of a type, IsDefined, HasFlag, comparison and hashing; and
// the names of types from typeof and GetType.
using System;
using System.Collections.Generic;

[Flags] enum Perm { None = 0, Read = 1, Write = 2, Exec = 4, All = Read | Write | Exec }
enum Color { Red, Green, Blue }
enum Level : byte { Low = 1, High = 200 }
enum Wide : long { Far = 1L << 40, Near = -3 }
namespace Game { class Unit { public class Part {} } struct Cell {} }

static class Program {
  static void Try(string what, Func<object> f) {
    try {
      Console.WriteLine(what + " = " + f());
    } catch (Exception e) {
      Console.WriteLine(what + " ! " + e.GetType().Name);
    }
  }

  static void Main() {
    Console.WriteLine(Color.Green + " " + (Color)7 + " " + (Color)3 + " " + (Perm.Read | Perm.Write) + " " + (Perm)8 + " " + (Perm)9 + " " +
                      Perm.All + " " + Perm.None + " " + Level.High + " " + Wide.Far + " " + Wide.Near + " " + (Level)3);
    foreach (var f in new[] { "G", "g", "D", "d", "X", "x", "F", "f" }) {
      Console.WriteLine(f + ": " + Color.Blue.ToString(f) + " " + (Perm.Read | Perm.Exec).ToString(f) + " " + ((Color)3).ToString(f) + " " +
                        Level.High.ToString(f) + " " + Wide.Near.ToString(f));
    }
    Try("bad format", () => Color.Red.ToString("Q"));

    Console.WriteLine((Perm)Enum.Parse(typeof(Perm), "Exec") + " " + (Perm)Enum.Parse(typeof(Perm), " Read , Write ") + " " +
                      (Color)Enum.Parse(typeof(Color), "blue", true) + " " + (Color)Enum.Parse(typeof(Color), "2") + " " +
                      (Level)Enum.Parse(typeof(Level), "High") + " " + (Wide)Enum.Parse(typeof(Wide), "-3"));
    Try("case", () => Enum.Parse(typeof(Color), "blue"));
    Try("missing", () => Enum.Parse(typeof(Color), "Purple"));
    Try("empty", () => Enum.Parse(typeof(Color), " "));
    Try("null", () => Enum.Parse(typeof(Color), null));
    Try("not enum", () => Enum.Parse(typeof(int), "1"));
    Color c;
    Perm p;
    Console.WriteLine(Enum.TryParse("Green", out c) + " " + c + " " + Enum.TryParse("nope", out c) + " " + c + " " +
                      Enum.TryParse("write", true, out p) + " " + p + " " + Enum.TryParse("Read,Exec", out p) + " " + p);

    Console.WriteLine(string.Join(",", Enum.GetNames(typeof(Perm))) + " " + string.Join(",", Enum.GetNames(typeof(Wide))) + " " +
                      Enum.GetValues(typeof(Color)).Length + " " + Enum.GetUnderlyingType(typeof(Level)).Name);
    foreach (Perm x in Enum.GetValues(typeof(Perm))) Console.Write(x + ";");
    Console.WriteLine();
    Console.WriteLine(Enum.IsDefined(typeof(Color), 1) + " " + Enum.IsDefined(typeof(Color), 5) + " " + Enum.IsDefined(typeof(Color), "Blue") + " " +
                      Enum.IsDefined(typeof(Color), "blue") + " " + Enum.IsDefined(typeof(Color), Color.Red) + " " + Enum.GetName(typeof(Color), 2) + " " +
                      (Enum.GetName(typeof(Color), 9) == null));
    Try("wrong type", () => Enum.IsDefined(typeof(Color), Perm.Read));

    var rw = Perm.Read | Perm.Write;
    Console.WriteLine(rw.HasFlag(Perm.Write) + " " + rw.HasFlag(Perm.Exec) + " " + rw.HasFlag(Perm.None) + " " + Perm.All.HasFlag(rw));
    Console.WriteLine(Color.Blue.CompareTo(Color.Red) + " " + Color.Red.CompareTo(Color.Red) + " " + Level.Low.CompareTo(Level.High) + " " +
                      Color.Red.GetHashCode() + " " + Color.Blue.GetHashCode() + " " + Color.Green.Equals(Color.Green) + " " + Color.Green.Equals(1));
    var counts = new Dictionary<Color, int> { { Color.Red, 1 }, { Color.Blue, 2 } };
    counts[Color.Red] += 10;
    Console.WriteLine(counts[Color.Red] + " " + counts.ContainsKey(Color.Green) + " " + string.Format("{0} {0:D} {1:X}", Color.Blue, Perm.Exec));

    // Type names.
    Console.WriteLine(typeof(Color).Name + " " + typeof(Color).FullName + " " + typeof(Game.Unit).FullName + " " + typeof(Game.Unit).Namespace + " " +
                      typeof(Game.Unit.Part).Name + " " + typeof(Game.Cell).Name);
    Console.WriteLine(typeof(int[]).Name + " " + typeof(List<int>).Name + " " + typeof(Dictionary<string, int>).Name + " " + 5.GetType().FullName + " " +
                      "s".GetType().Name + " " + new List<string>().GetType().Name + " " + Color.Red.GetType().Name + " " + typeof(Program).Name);
    object[] things = { 1, 2.5, "x", Color.Green, new Game.Unit(), new int[0], 'c', true, 3L };
    foreach (var o in things) Console.Write(o.GetType().Name + " ");
    Console.WriteLine();
    Console.WriteLine((typeof(Color) == Color.Red.GetType()) + " " + (typeof(int) == typeof(long)) + " " + typeof(Game.Cell).IsValueType + " " + typeof(Game.Unit).IsValueType);
  }
}
