// Control flow: loops, break/continue, switch on integers and strings (small and large), goto, ternary.
using System;

class Control {
  static string Day(int d) {
    switch (d) {
      case 0: return "sun";
      case 1: return "mon";
      case 2: return "tue";
      case 3: case 4: return "mid";
      case 100: return "hundred";
      case -5: return "minus five";
      default: return "other";
    }
  }

  static int Small(string s) {
    switch (s) {
      case "a": return 1;
      case "b": return 2;
      case null: return -1;
      default: return 0;
    }
  }

  static int Large(string s) {
    switch (s) {
      case "alpha": return 1;
      case "beta": return 2;
      case "gamma": return 3;
      case "delta": return 4;
      case "epsilon": return 5;
      case "zeta": return 6;
      case "eta": return 7;
      case "theta": return 8;
      case "iota": return 9;
      case "kappa": return 10;
      default: return 0;
    }
  }

  static void Main() {
    int total = 0;
    for (int i = 0; i < 10; i++) {
      if (i == 2) continue;
      if (i == 8) break;
      total += i;
    }
    Console.WriteLine("for " + total);
    int w = 0, steps = 0;
    while (w < 100) { w = w * 2 + 1; steps++; }
    Console.WriteLine("while " + w + " " + steps);
    int dw = 10;
    do { dw -= 3; } while (dw > 0);
    Console.WriteLine("do " + dw);
    int nested = 0;
    for (int i = 0; i < 5; i++)
      for (int j = 0; j < 5; j++) {
        if (j > i) break;
        nested += i * j;
      }
    Console.WriteLine("nested " + nested);
    for (int d = -5; d <= 5; d++) Console.Write(Day(d) + " ");
    Console.WriteLine(Day(100));
    Console.WriteLine("small " + Small("a") + Small("b") + Small("c") + Small(null));
    string[] words = { "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "" };
    foreach (string s in words) Console.Write(Large(s) + " ");
    Console.WriteLine("null " + Large(null));
    int k = 0;
  again:
    k++;
    if (k < 5) goto again;
    Console.WriteLine("goto " + k);
    for (int i = 0; i < 4; i++) Console.Write(i % 2 == 0 ? "even " : "odd ");
    Console.WriteLine();
    bool t = true, f = false;
    Console.WriteLine("logic " + (t && f) + " " + (t || f) + " " + (!t) + " " + (t ^ f) + " " + (t & f) + " " + (t | f));
    int calls = 0;
    Func<bool> side = () => { calls++; return true; };
    bool r = f && side();
    r = t || side();
    Console.WriteLine("short circuit " + calls + " " + r);
    char grade = 'B';
    switch (grade) {
      case 'A': Console.WriteLine("char switch A"); break;
      case 'B': Console.WriteLine("char switch B"); break;
      default: Console.WriteLine("char switch other"); break;
    }
    long big = 5000000000L;
    switch (big) {
      case 5000000000L: Console.WriteLine("long switch hit"); break;
      default: Console.WriteLine("long switch miss"); break;
    }
  }
}
