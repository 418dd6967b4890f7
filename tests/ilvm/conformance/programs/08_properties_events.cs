// Properties (auto, computed, static, private setters), indexers, and events with add/remove.
using System;

class Temperature {
  double celsius;
  public double Celsius { get { return celsius; } set { celsius = value; Changes++; } }
  public double Fahrenheit { get { return celsius * 9 / 5 + 32; } set { Celsius = (value - 32) * 5 / 9; } }
  public int Changes { get; private set; }
  public static string Unit { get; set; } = "C";
  public string Label { get; } = "temp";
}

class Grid {
  int[] cells = new int[9];
  public int this[int row, int col] { get { return cells[row * 3 + col]; } set { cells[row * 3 + col] = value; } }
  public string this[string key] { get { return "key:" + key; } }
}

class Button {
  public event EventHandler Clicked;
  public event Action<int> Scored;
  Action<string> custom;
  public event Action<string> Custom { add { custom += value; Console.WriteLine("add handler"); } remove { custom -= value; Console.WriteLine("remove handler"); } }
  public void Click() { if (Clicked != null) Clicked(this, EventArgs.Empty); }
  public void Score(int n) { Scored?.Invoke(n); }
  public void Fire(string s) { if (custom != null) custom(s); else Console.WriteLine("no custom handlers"); }
}

class Props {
  static int total;
  static void OnScore(int n) { total += n; Console.WriteLine("static handler " + n); }

  static void Main() {
    var t = new Temperature();
    t.Celsius = 100;
    Console.WriteLine(t.Fahrenheit + " " + t.Changes);
    t.Fahrenheit = 32;
    Console.WriteLine(t.Celsius + " " + t.Changes + " " + Temperature.Unit + " " + t.Label);
    Temperature.Unit = "K";
    Console.WriteLine(Temperature.Unit);
    var g = new Grid();
    for (int r = 0; r < 3; r++) for (int c = 0; c < 3; c++) g[r, c] = r * 10 + c;
    g[1, 1] += 100;
    Console.WriteLine(g[0, 2] + " " + g[1, 1] + " " + g[2, 0] + " " + g["abc"]);
    var b = new Button();
    b.Click();
    int clicks = 0;
    EventHandler h = (s, e) => { clicks++; Console.WriteLine("clicked " + (s == b)); };
    b.Clicked += h;
    b.Clicked += h;
    b.Click();
    b.Clicked -= h;
    b.Click();
    b.Clicked -= h;
    b.Click();
    Console.WriteLine("clicks " + clicks);
    b.Scored += OnScore;
    b.Scored += n => Console.WriteLine("lambda handler " + n * 2);
    b.Score(5);
    b.Scored -= OnScore;
    b.Score(1);
    Console.WriteLine("total " + total);
    Action<string> ch = s => Console.WriteLine("custom " + s);
    b.Custom += ch;
    b.Fire("one");
    b.Custom -= ch;
    b.Fire("two");
  }
}
