// List<T> and Dictionary<TKey,TValue>: adds, removes, lookups, enumeration order
// (including slots reused after removal), KeyValuePair and enumerator use.
using System;
using System.Collections.Generic;

class Item { public string Name; public int Weight; public Item(string n, int w) { Name = n; Weight = w; } }

class Collections {
  static void Dump(Dictionary<string, int> d) {
    foreach (KeyValuePair<string, int> kv in d) Console.Write(kv.Key + "=" + kv.Value + " ");
    Console.WriteLine("(" + d.Count + ")");
  }

  static void Main() {
    var list = new List<int>();
    for (int i = 0; i < 10; i++) list.Add(i * 3);
    list.Remove(9);
    list.RemoveAt(0);
    list.Insert(2, -1);
    Console.WriteLine("list " + string.Join(",", list) + " count " + list.Count + " [3]=" + list[3]);
    Console.WriteLine("contains " + list.Contains(12) + " " + list.Contains(9) + " index " + list.IndexOf(12) + " " + list.IndexOf(100));
    list[0] = 99;
    list.Sort();
    Console.WriteLine("sorted " + string.Join(",", list));
    list.Reverse();
    Console.WriteLine("reversed " + string.Join(",", list));
    int total = 0;
    foreach (int v in list) total += v;
    Console.WriteLine("sum " + total);
    var copy = new List<int>(list);
    list.Clear();
    Console.WriteLine("cleared " + list.Count + " copy " + copy.Count);
    var items = new List<Item> { new Item("sword", 5), new Item("shield", 8), new Item("potion", 1) };
    items.Sort((a, b) => a.Weight.CompareTo(b.Weight));
    foreach (var it in items) Console.Write(it.Name + " ");
    Console.WriteLine();
    Item found = items.Find(x => x.Weight > 4);
    Console.WriteLine("find " + found.Name + " exists " + items.Exists(x => x.Name == "bow") + " removed " + items.RemoveAll(x => x.Weight < 6));
    int[] asArray = copy.ToArray();
    Console.WriteLine("array " + asArray.Length + " " + asArray[0]);
    copy.AddRange(new[] { 1, 2 });
    Console.WriteLine("addrange " + copy.Count);

    var d = new Dictionary<string, int>();
    d["one"] = 1;
    d["two"] = 2;
    d.Add("three", 3);
    d["four"] = 4;
    Dump(d);
    d["two"] = 22;
    Dump(d);
    d.Remove("two");
    d.Remove("one");
    Dump(d);
    d["five"] = 5;
    d["six"] = 6;
    d["seven"] = 7;
    Dump(d);
    int val;
    Console.WriteLine("try " + d.TryGetValue("six", out val) + val + " " + d.TryGetValue("two", out val) + val);
    Console.WriteLine("contains " + d.ContainsKey("three") + " " + d.ContainsKey("one") + " " + d.ContainsValue(7));
    try { d.Add("six", 60); } catch (ArgumentException) { Console.WriteLine("duplicate add rejected"); }
    try { int missing = d["nothing"]; Console.WriteLine(missing); } catch (KeyNotFoundException) { Console.WriteLine("missing key thrown"); }
    foreach (string k in d.Keys) Console.Write(k + " ");
    foreach (int v in d.Values) Console.Write(v + " ");
    Console.WriteLine();
    var byId = new Dictionary<int, string>();
    for (int i = 0; i < 20; i++) byId[i * 7 % 20] = "v" + i;
    for (int i = 0; i < 20; i += 3) byId.Remove(i);
    for (int i = 100; i < 104; i++) byId.Add(i, "n" + i);
    foreach (var kv in byId) Console.Write(kv.Key + ":" + kv.Value + " ");
    Console.WriteLine();
    var e = byId.GetEnumerator();
    e.MoveNext();
    Console.WriteLine("enumerator first " + e.Current.Key + " " + e.Current.Value);
    var nested = new Dictionary<string, List<int>>();
    nested["a"] = new List<int> { 1 };
    nested["a"].Add(2);
    Console.WriteLine("nested " + nested["a"].Count);
    var kvp = new KeyValuePair<string, double>("pi", 3.14);
    Console.WriteLine("pair " + kvp.Key + " " + kvp.Value);
    d.Clear();
    Dump(d);
  }
}
