// System.Linq's operators over lists, arrays and module objects: filtering,
// projection, ordering (stable, with secondary keys), grouping, aggregates,
// conversions, set operations, deferred execution and the errors of empty input.
using System;
using System.Collections.Generic;
using System.Linq;

class Unit {
  public string name;
  public int level;
  public string team;
  public float hp;
  public Unit(string name, int level, string team, float hp) { this.name = name; this.level = level; this.team = team; this.hp = hp; }
  public override string ToString() { return name + "(" + level + ")"; }
}

static class Program {
  static string Show<T>(IEnumerable<T> xs) { return "[" + string.Join(",", xs) + "]"; }

  static void Main() {
    var xs = new List<int> { 5, 3, 8, 1, 9, 2, 8 };
    int[] arr = { 4, -1, 7 };
    Console.WriteLine(Show(xs.Where(x => x > 2)) + " " + Show(xs.Where((x, i) => i % 2 == 0)) + " " + Show(arr.Select(x => x * 10)));
    Console.WriteLine(Show(xs.Select((x, i) => x + i)) + " " + Show(new[] { new[] { 1, 2 }, new int[0], new[] { 3 } }.SelectMany(a => a)));
    Console.WriteLine(Show(new[] { "ab", "c" }.SelectMany(s => s.ToCharArray(), (s, c) => s + ":" + c)));

    var units = new List<Unit> {
      new Unit("ann", 3, "red", 10.5f), new Unit("bob", 1, "blue", 7f), new Unit("cid", 3, "blue", 12f),
      new Unit("dee", 2, "red", 3.25f), new Unit("eve", 3, "red", 9f),
    };
    Console.WriteLine(Show(xs.OrderBy(x => x)) + " " + Show(xs.OrderByDescending(x => x)));
    Console.WriteLine(Show(units.OrderBy(u => u.level)) + " " + Show(units.OrderByDescending(u => u.level).ThenBy(u => u.name)));
    Console.WriteLine(Show(units.OrderBy(u => u.team).ThenByDescending(u => u.hp)) + " " + Show(units.OrderBy(u => u.name.Length)));
    foreach (var g in units.GroupBy(u => u.team)) Console.WriteLine(g.Key + ": " + g.Count() + " " + Show(g) + " " + g.Sum(u => u.level));
    foreach (var g in units.GroupBy(u => u.level, u => u.name)) Console.WriteLine(g.Key + " -> " + Show(g));

    Console.WriteLine(xs.First() + " " + xs.First(x => x > 5) + " " + xs.FirstOrDefault(x => x > 100) + " " + xs.Last() + " " +
                      xs.Last(x => x < 5) + " " + xs.LastOrDefault(x => x > 100) + " " + (units.FirstOrDefault(u => u.level > 5) == null));
    Console.WriteLine(xs.Any() + " " + xs.Any(x => x == 9) + " " + xs.All(x => x > 0) + " " + xs.Count() + " " + xs.Count(x => x == 8) +
                      " " + xs.Contains(9) + " " + arr.Contains(7) + " " + xs.ElementAt(2) + " " + new List<int>().Any());
    Console.WriteLine(xs.Sum() + " " + xs.Min() + " " + xs.Max() + " " + xs.Average() + " " + units.Sum(u => u.hp) + " " +
                      units.Max(u => u.level) + " " + units.Min(u => u.hp) + " " + units.Average(u => u.level) + " " + units.Min(u => u.name));
    var floats = new[] { 1.5f, 2.5f, 4f };
    var doubles = new List<double> { 0.1, 0.2, 0.3 };
    var longs = new long[] { 1L << 40, 5 };
    Console.WriteLine(floats.Sum() + " " + floats.Average() + " " + floats.Max() + " " + doubles.Sum() + " " + doubles.Average() + " " +
                      longs.Sum() + " " + longs.Max() + " " + units.Max(u => u.name) + " " + xs.Select(x => (long)x).Min());

    var dict = units.ToDictionary(u => u.name);
    var levels = units.ToDictionary(u => u.name, u => u.level);
    Console.WriteLine(dict["cid"] + " " + levels["dee"] + " " + levels.Count + " " + Show(xs.ToArray()) + " " + xs.ToList().Count);
    Console.WriteLine(Show(xs.Distinct()) + " " + Show(xs.Skip(2)) + " " + Show(xs.Take(3)) + " " + Show(xs.Skip(2).Take(3)) + " " +
                      Show(xs.Take(0)) + " " + Show(xs.Skip(100)) + " " + Show(xs.TakeWhile(x => x > 2)) + " " + Show(xs.SkipWhile(x => x > 2)));
    Console.WriteLine(Show(xs.Concat(arr)) + " " + Show(xs.AsEnumerable().Reverse()) + " " + Show(xs.Union(arr)) + " " +
                      Show(xs.Intersect(new[] { 8, 1, 42 })) + " " + Show(xs.Except(new[] { 8, 1 })) + " " + xs.SequenceEqual(xs.ToList()));
    Console.WriteLine(xs.Aggregate((a, b) => a * b) + " " + xs.Aggregate(100, (a, b) => a - b) + " " +
                      xs.Aggregate("", (s, x) => s + x, s => s.Length) + " " + Show(Enumerable.Range(3, 4)) + " " +
                      Show(Enumerable.Repeat("x", 3)) + " " + Enumerable.Empty<int>().Count() + " " + Show(arr.Zip(xs, (a, b) => a * b)));
    var mixed = new List<object> { 1, "two", 3, null, "four" };
    Console.WriteLine(Show(mixed.OfType<string>()) + " " + Show(mixed.OfType<int>()) + " " + Show(new object[] { 1, 2 }.Cast<int>().Select(i => i + 1)));
    Console.WriteLine(Show(new[] { "b", null, "a", "b" }.Distinct().Select(s => s ?? "null")) + " " + Show(new[] { "pear", "fig", "kiwi" }.OrderBy(s => s)));

    // Deferred: the query sees changes made after it was written.
    var seen = new List<int>();
    var query = xs.Where(x => { seen.Add(x); return x > 4; });
    Console.WriteLine(seen.Count);
    xs.Add(50);
    Console.WriteLine(Show(query) + " " + seen.Count + " " + query.Count());

    // Empty input and missing arguments raise as the standard library does.
    var none = new List<int>();
    Action[] failures = {
      () => none.First(), () => none.Last(), () => none.Max(), () => none.Average(), () => xs.First(x => x > 1000),
      () => none.Aggregate((a, b) => a + b), () => ((List<int>)null).Where(x => true), () => xs.ElementAt(100),
      () => new[] { 1, 2 }.Single(), () => new Dictionary<int, int>(xs.Concat(xs).ToDictionary(x => x)),
    };
    foreach (var f in failures) {
      try {
        f();
        Console.WriteLine("no error");
      } catch (Exception e) {
        Console.WriteLine(e.GetType().Name + ": " + e.Message.Split('\n')[0]);
      }
    }
    Console.WriteLine(none.Sum() + " " + none.FirstOrDefault() + " " + (new List<string>().Max() == null) + " " + none.DefaultIfEmptyCount());
  }

  static int DefaultIfEmptyCount(this List<int> xs) { return xs.Count; }
}
