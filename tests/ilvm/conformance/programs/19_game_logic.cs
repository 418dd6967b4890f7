// A small game-logic module in the style hot-fix code is written: entities with
// components, a state machine, events, timers, an inventory and a text report.
using System;
using System.Collections.Generic;
using System.Text;

interface IComponent { void Update(Entity owner, float dt); }

class Health : IComponent {
  public int Current, Max;
  public event Action<Entity> Died;
  public Health(int max) { Current = Max = max; }
  public void Damage(Entity owner, int amount) {
    if (Current <= 0) return;
    Current = Math.Max(0, Current - amount);
    if (Current == 0 && Died != null) Died(owner);
  }
  public void Update(Entity owner, float dt) { if (Current > 0 && Current < Max) Current++; }
}

class Mover : IComponent {
  public float X, Speed;
  public Mover(float speed) { Speed = speed; }
  public void Update(Entity owner, float dt) { X += Speed * dt; }
}

class Entity {
  static int nextId = 1;
  public readonly int Id;
  public string Name;
  readonly List<IComponent> components = new List<IComponent>();
  public Entity(string name) { Id = nextId++; Name = name; }
  public Entity With(IComponent c) { components.Add(c); return this; }
  public T Get<T>() where T : class, IComponent {
    foreach (var c in components) { var t = c as T; if (t != null) return t; }
    return null;
  }
  public void Update(float dt) { foreach (var c in components) c.Update(this, dt); }
}

enum AiState { Idle, Chase, Attack, Flee }

class Brain {
  public AiState State = AiState.Idle;
  readonly List<string> log = new List<string>();
  public void Think(float distance, int health) {
    AiState next = State;
    switch (State) {
      case AiState.Idle: if (distance < 10) next = AiState.Chase; break;
      case AiState.Chase: if (distance < 2) next = AiState.Attack; else if (distance > 15) next = AiState.Idle; break;
      case AiState.Attack: if (health < 30) next = AiState.Flee; else if (distance >= 2) next = AiState.Chase; break;
      case AiState.Flee: if (health > 60) next = AiState.Idle; break;
    }
    if (next != State) { log.Add(string.Format("{0}->{1}", (int)State, (int)next)); State = next; }
  }
  public string History { get { return string.Join(" ", log); } }
}

class Timers {
  class Timer { public float Left; public Action Fire; public bool Repeat; public float Period; }
  readonly List<Timer> timers = new List<Timer>();
  public void After(float seconds, Action fire) { timers.Add(new Timer { Left = seconds, Fire = fire }); }
  public void Every(float seconds, Action fire) { timers.Add(new Timer { Left = seconds, Fire = fire, Repeat = true, Period = seconds }); }
  public void Tick(float dt) {
    for (int i = timers.Count - 1; i >= 0; i--) {
      Timer t = timers[i];
      t.Left -= dt;
      if (t.Left > 0) continue;
      t.Fire();
      if (t.Repeat) t.Left += t.Period; else timers.RemoveAt(i);
    }
  }
}

class Inventory {
  readonly Dictionary<string, int> counts = new Dictionary<string, int>();
  public void Add(string item, int n) { int c; counts.TryGetValue(item, out c); counts[item] = c + n; }
  public bool Use(string item) {
    int c;
    if (!counts.TryGetValue(item, out c) || c == 0) return false;
    if (c == 1) counts.Remove(item); else counts[item] = c - 1;
    return true;
  }
  public override string ToString() {
    var sb = new StringBuilder();
    foreach (var kv in counts) sb.AppendFormat("{0}x{1} ", kv.Key, kv.Value);
    return sb.ToString().Trim();
  }
}

class GameLogic {
  static void Main() {
    var deaths = new List<string>();
    var hero = new Entity("hero").With(new Health(100)).With(new Mover(2.5f));
    var orc = new Entity("orc").With(new Health(40)).With(new Mover(-1.5f));
    orc.Get<Health>().Died += e => deaths.Add(e.Name + "#" + e.Id);
    hero.Get<Health>().Died += e => deaths.Add("hero down");
    var brain = new Brain();
    var timers = new Timers();
    int ticks = 0, waves = 0;
    timers.Every(1f, () => ticks++);
    timers.After(2.5f, () => waves++);
    timers.Every(3f, () => orc.Get<Health>().Damage(orc, 30));
    var inventory = new Inventory();
    inventory.Add("potion", 2);
    inventory.Add("arrow", 20);
    inventory.Add("key", 1);
    for (int frame = 0; frame < 60; frame++) {
      const float dt = 0.25f;
      hero.Update(dt);
      orc.Update(dt);
      timers.Tick(dt);
      float distance = Math.Abs(orc.Get<Mover>().X + 20 - hero.Get<Mover>().X);
      brain.Think(distance, orc.Get<Health>().Current);
      if (distance < 4) hero.Get<Health>().Damage(hero, 18);
      if (hero.Get<Health>().Current < 70 && inventory.Use("potion")) hero.Get<Health>().Current += 25;
      if (frame % 10 == 0) inventory.Use("arrow");
    }
    Console.WriteLine("hero hp " + hero.Get<Health>().Current + " x " + hero.Get<Mover>().X.ToString("F2"));
    Console.WriteLine("orc hp " + orc.Get<Health>().Current + " x " + orc.Get<Mover>().X.ToString("F2"));
    Console.WriteLine("ai " + (int)brain.State + " history " + brain.History);
    Console.WriteLine("timers " + ticks + " " + waves + " deaths [" + string.Join(",", deaths) + "]");
    Console.WriteLine("inventory " + inventory + " key " + inventory.Use("key") + " " + inventory.Use("key"));
    Console.WriteLine($"report {hero.Name,-6}|{orc.Name,6}|{hero.Get<Health>().Current / (double)hero.Get<Health>().Max:P0}");
  }
}
