// Delegate-heavy code as game logic writes it: callbacks passed to helpers,
// closures over locals, multicast events and delegates kept in a list.
using System;
using System.Collections.Generic;

class Unit { public int hp; public int x; public Unit(int hp, int x) { this.hp = hp; this.x = x; } }

class DelegateHeavy {
  static event Action<int> Ticked;
  static int ticks;

  static int Sum(List<Unit> units, Func<Unit, int> pick) {
    int s = 0;
    for (int i = 0; i < units.Count; i++) s += pick(units[i]);
    return s;
  }

  static void Each(List<Unit> units, Action<Unit> act) {
    for (int i = 0; i < units.Count; i++) act(units[i]);
  }

  static void Main() {
    var units = new List<Unit>();
    for (int i = 0; i < 32; i++) units.Add(new Unit(100 + i, i * 3));
    var rules = new List<Func<int, int>> { v => v + 1, v => v * 3 % 1009, v => v ^ 0x2A };
    Ticked += t => ticks += t & 1;
    Ticked += t => ticks ^= t;
    long total = 0;
    for (int round = 0; round < 40000; round++) {
      int damage = round & 7;
      Each(units, u => u.hp = (u.hp + 1000 - damage) % 1000);
      total += Sum(units, u => u.hp) + Sum(units, u => u.x * damage);
      int v = round;
      for (int r = 0; r < rules.Count; r++) v = rules[r](v);
      total += v;
      Ticked(round);
    }
    Console.WriteLine("delegate heavy " + total + " " + ticks);
  }
}
