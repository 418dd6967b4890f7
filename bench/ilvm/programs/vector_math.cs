// 3-component vector struct math: operators, dot and cross products, normalisation.
using System;

struct Vec3 {
  public float X, Y, Z;
  public Vec3(float x, float y, float z) { X = x; Y = y; Z = z; }
  public static Vec3 operator +(Vec3 a, Vec3 b) { return new Vec3(a.X + b.X, a.Y + b.Y, a.Z + b.Z); }
  public static Vec3 operator -(Vec3 a, Vec3 b) { return new Vec3(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }
  public static Vec3 operator *(Vec3 a, float s) { return new Vec3(a.X * s, a.Y * s, a.Z * s); }
  public static float Dot(Vec3 a, Vec3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
  public static Vec3 Cross(Vec3 a, Vec3 b) { return new Vec3(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X); }
  public float Length() { return (float)Math.Sqrt(Dot(this, this)); }
  public Vec3 Normalized() { float l = Length(); return l > 0 ? this * (1 / l) : this; }
}

class VectorMath {
  static void Main() {
    Vec3[] points = new Vec3[1000];
    for (int i = 0; i < points.Length; i++) points[i] = new Vec3(i % 7, i % 11, i % 13);
    Vec3 acc = new Vec3(0, 0, 0);
    float dots = 0;
    for (int round = 0; round < 1000; round++) {
      for (int i = 1; i < points.Length; i++) {
        Vec3 d = points[i] - points[i - 1];
        Vec3 c = Vec3.Cross(d, points[i]);
        acc = acc + c.Normalized() * 0.01f;
        dots += Vec3.Dot(d, c) + d.Length() * 0.001f;
      }
    }
    Console.WriteLine("vector math " + acc.X.ToString("F2") + " " + acc.Y.ToString("F2") + " " + acc.Z.ToString("F2") + " " + dots.ToString("F0"));
  }
}
