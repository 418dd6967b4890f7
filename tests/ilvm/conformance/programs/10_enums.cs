// Enums: underlying values, explicit bases, flags arithmetic, switches and comparisons.
using System;

enum Color { Red, Green = 5, Blue }
enum Big : long { Small = 1, Huge = 1L << 40 }
enum Tiny : byte { A = 1, B = 255 }
[Flags] enum Perm { None = 0, Read = 1, Write = 2, Exec = 4, All = Read | Write | Exec }

class Enums {
  static string Name(Color c) {
    switch (c) {
      case Color.Red: return "red";
      case Color.Green: return "green";
      case Color.Blue: return "blue";
      default: return "unknown " + (int)c;
    }
  }

  static void Main() {
    Color c = Color.Blue;
    Console.WriteLine((int)Color.Red + " " + (int)Color.Green + " " + (int)c + " " + Name(c) + " " + Name((Color)42));
    Console.WriteLine((long)Big.Huge + " " + (byte)Tiny.B + " " + (int)(Tiny.A + 1));
    Perm p = Perm.Read | Perm.Write;
    Console.WriteLine((int)p + " " + ((p & Perm.Write) != 0) + " " + ((p & Perm.Exec) != 0) + " " + (p == (Perm.All & ~Perm.Exec)));
    p |= Perm.Exec;
    p &= ~Perm.Read;
    Console.WriteLine((int)p + " " + (int)(p ^ Perm.All));
    Color next = c + 1;
    Console.WriteLine("arith " + (int)next + " " + (Color.Blue > Color.Green) + " " + (Color.Red < Color.Green) + " diff " + (Color.Blue - Color.Red));
    object boxed = Color.Green;
    Console.WriteLine("boxed " + (boxed is Color) + " unbox " + (int)(Color)boxed + " equals " + boxed.Equals(Color.Green));
    Color[] all = { Color.Red, Color.Green, Color.Blue };
    int sum = 0;
    foreach (Color x in all) sum += (int)x;
    Console.WriteLine("sum " + sum);
    Color parsed = (Color)int.Parse("5");
    Console.WriteLine("from int " + (parsed == Color.Green));
  }
}
