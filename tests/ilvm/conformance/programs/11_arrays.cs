// Arrays: creation, initializers, defaults, lengths, jagged arrays, arrays of references and structs.
using System;

class Arrays {
  static int Sum(int[] a) { int s = 0; for (int i = 0; i < a.Length; i++) s += a[i]; return s; }

  static void Main() {
    int[] a = new int[5];
    for (int i = 0; i < a.Length; i++) a[i] = i * i;
    Console.WriteLine("squares " + a[0] + " " + a[2] + " " + a[4] + " sum " + Sum(a) + " length " + a.Length);
    int[] init = { 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9 };
    Console.WriteLine("init " + init.Length + " " + init[5] + " " + Sum(init));
    long[] longs = { 1L << 40, -1, 7 };
    double[] doubles = { 0.5, 1.25, -3 };
    byte[] bytes = { 1, 2, 255 };
    char[] chars = { 'h', 'i' };
    bool[] flags = new bool[3];
    Console.WriteLine("typed " + longs[0] + " " + doubles[1] + " " + bytes[2] + " " + chars[0] + chars[1] + " " + flags[1]);
    string[] names = new string[3];
    names[1] = "mid";
    Console.WriteLine("refs [" + names[0] + "] " + (names[0] == null) + " " + names[1]);
    int[][] jag = new int[3][];
    for (int i = 0; i < 3; i++) {
      jag[i] = new int[i + 1];
      for (int j = 0; j <= i; j++) jag[i][j] = i + j;
    }
    Console.WriteLine("jagged " + jag[2].Length + " " + jag[2][2] + " " + jag[1][0]);
    int[] copy = (int[])init.Clone();
    copy[0] = 100;
    Console.WriteLine("clone " + init[0] + " " + copy[0]);
    int[] target = new int[4];
    Array.Copy(init, 2, target, 1, 3);
    Console.WriteLine("copy " + target[0] + target[1] + target[2] + target[3]);
    Array.Sort(init);
    Console.WriteLine("sorted " + string.Join(",", init));
    Console.WriteLine("index of 9 " + Array.IndexOf(init, 9) + " empty " + new int[0].Length + " " + Array.Empty<string>().Length);
    object[] objs = { 1, "two", 3.0, null };
    int nonNull = 0;
    foreach (object o in objs) if (o != null) nonNull++;
    Console.WriteLine("objects " + nonNull + " " + objs[1]);
    int[] grow = new int[2];
    for (int n = 0; n < 5; n++) {
      if (n >= grow.Length) { int[] bigger = new int[grow.Length * 2]; Array.Copy(grow, bigger, grow.Length); grow = bigger; }
      grow[n] = n + 1;
    }
    Console.WriteLine("grow " + grow.Length + " " + Sum(grow));
    char[] word = "array".ToCharArray();
    word[0] = 'A';
    Console.WriteLine("chars " + new string(word));
  }
}
