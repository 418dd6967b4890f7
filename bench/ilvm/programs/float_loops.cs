// Floating loops: a Mandelbrot set count in double and a float polynomial series.
using System;

class FloatLoops {
  static void Main() {
    int inside = 0;
    const int size = 500;
    for (int py = 0; py < size; py++) {
      for (int px = 0; px < size; px++) {
        double cx = px * 3.0 / size - 2.0, cy = py * 2.0 / size - 1.0;
        double x = 0, y = 0;
        int it = 0;
        while (it < 100 && x * x + y * y < 4.0) {
          double t = x * x - y * y + cx;
          y = 2 * x * y + cy;
          x = t;
          it++;
        }
        if (it == 100) inside++;
      }
    }
    float acc = 0;
    for (int i = 0; i < 8000000; i++) {
      float v = i * 0.0001f;
      acc += v * v * 0.5f - v * 0.25f + 1.0f / (v + 1.0f);
    }
    Console.WriteLine("float loops " + inside + " " + acc.ToString("F0"));
  }
}
