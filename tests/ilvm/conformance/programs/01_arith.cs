// Integer arithmetic: operators, wrap-around, division rules, bit operations and shifts.
using System;

class Arith {
  static int Add(int a, int b) { return a + b; }

  static void Main() {
    int a = 17, b = 5;
    Console.WriteLine("add " + (a + b) + " sub " + (a - b) + " mul " + (a * b) + " div " + (a / b) + " rem " + (a % b));
    Console.WriteLine("neg div " + (-17 / 5) + " neg rem " + (-17 % 5) + " rem neg " + (17 % -5));
    int max = int.MaxValue;
    Console.WriteLine("wrap add " + (max + 1) + " wrap mul " + (max * 2) + " min neg " + (-(max + 1)));
    Console.WriteLine("unchecked " + unchecked(Add(max, max)));
    uint u = 0;
    u = u - 1;
    Console.WriteLine("uint wrap " + u + " uint div " + (u / 3) + " uint rem " + (u % 7));
    byte by = 250;
    by += 10;
    sbyte sb = 127;
    sb++;
    short sh = short.MaxValue;
    sh += 1;
    ushort us = 0;
    us--;
    Console.WriteLine("byte " + by + " sbyte " + sb + " short " + sh + " ushort " + us);
    char c = 'A';
    c += (char)2;
    Console.WriteLine("char " + c + " code " + (int)c + " next " + (char)(c + 1));

    Console.WriteLine("and " + (0xF0F0 & 0x0FF0) + " or " + (0xF000 | 0x000F) + " xor " + (0xFF ^ 0x0F) + " not " + (~5));
    int one = 1, k10 = 10, k31 = 31, k32 = 32, k33 = 33, k64 = 64;
    Console.WriteLine("shl " + (one << k10) + " shl31 " + (one << k31) + " shl32 " + (one << k32) + " shl33 " + (one << k33));
    int m16 = -16;
    uint top = 0x80000000;
    Console.WriteLine("shr " + (m16 >> 2) + " ushr " + (top >> 4) + " shr-mask " + ((m16 * -16) >> 36));
    int n = -1;
    Console.WriteLine("uint shr of -1 " + ((uint)n >> 28) + " int shr of -1 " + (n >> 28));

    long big = long.MaxValue;
    Console.WriteLine("long " + big + " wrap " + (big + 1) + " mul " + (3000000000L * 3));
    Console.WriteLine("long div " + (-9000000000L / 7) + " rem " + (-9000000000L % 7));
    Console.WriteLine("long shl " + (1L << 40) + " shl64 " + (1L << k64) + " shr " + (long.MinValue >> k32 + k31));
    ulong ul = ulong.MaxValue;
    Console.WriteLine("ulong " + ul + " half " + (ul / 2) + " shr " + (ul >> 60));

    int counter = 0;
    int pre = ++counter;
    int post = counter++;
    Console.WriteLine("pre " + pre + " post " + post + " now " + counter);
    int x = 10;
    x += 5; x -= 3; x *= 4; x /= 6; x %= 5; x <<= 3; x >>= 1; x |= 1; x &= 7; x ^= 2;
    Console.WriteLine("compound " + x);

    Console.WriteLine("compare " + (a > b) + " " + (a < b) + " " + (a >= 17) + " " + (a <= 16) + " " + (a == 17) + " " + (a != 17));
    Console.WriteLine("unsigned compare " + ((uint)n > 5u) + " signed " + (n > 5));
    long wide = 3000000000L;
    int mid = 70000;
    Console.WriteLine("conversions " + (int)wide + " " + (short)mid + " " + (byte)n + " " + (uint)(n - 1) + " " + (long)(uint)n + " " + (sbyte)200.ToString().Length);
  }
}
