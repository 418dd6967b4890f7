// List and Dictionary work: adds, lookups, removals, enumeration.
using System;
using System.Collections.Generic;

class Collections {
  static void Main() {
    long total = 0;
    for (int round = 0; round < 40; round++) {
      var list = new List<int>();
      for (int i = 0; i < 20000; i++) list.Add(i * 31 % 1000);
      var counts = new Dictionary<int, int>();
      foreach (int x in list) {
        int c;
        counts.TryGetValue(x, out c);
        counts[x] = c + 1;
      }
      for (int k = 0; k < 1000; k += 3) counts.Remove(k);
      foreach (var kv in counts) total += kv.Key * kv.Value;
      for (int i = 0; i < list.Count; i++) total += list[i];
      var names = new Dictionary<string, int>();
      for (int i = 0; i < 2000; i++) names["n" + (i % 500)] = i;
      total += names.Count + names["n7"];
    }
    Console.WriteLine("collections " + total);
  }
}
