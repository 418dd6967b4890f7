// Rectangular multi-dimensional arrays: creation, initializers, bounds and element access.
using System;

class MultiDim {
  static void Main() {
    int[,] grid = new int[3, 4];
    for (int r = 0; r < 3; r++) for (int c = 0; c < 4; c++) grid[r, c] = r * 10 + c;
    Console.WriteLine(grid[2, 3] + " " + grid.Length + " " + grid.GetLength(0) + " " + grid.GetLength(1) + " " + grid.Rank);
    int[,] init = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    int sum = 0;
    foreach (int v in init) sum += v;
    Console.WriteLine("init " + init[2, 1] + " sum " + sum);
    double[,,] cube = new double[2, 2, 2];
    cube[1, 1, 1] = 1.5;
    cube[0, 1, 0] += 2;
    Console.WriteLine("cube " + cube[1, 1, 1] + " " + cube[0, 1, 0] + " " + cube.Length);
    string[,] names = new string[2, 2];
    names[0, 1] = "x";
    Console.WriteLine("refs " + (names[0, 0] == null) + " " + names[0, 1]);
    try { grid[3, 0] = 1; } catch (IndexOutOfRangeException) { Console.WriteLine("out of range"); }
  }
}
