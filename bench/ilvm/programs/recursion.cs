// Recursive static calls: naive Fibonacci and Ackermann.
using System;

class Recursion {
  static int Fib(int n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); }
  static int Ack(int m, int n) {
    if (m == 0) return n + 1;
    if (n == 0) return Ack(m - 1, 1);
    return Ack(m - 1, Ack(m, n - 1));
  }

  static void Main() {
    int total = 0;
    for (int i = 0; i < 4; i++) total += Fib(31);
    total += Ack(2, 2000);
    Console.WriteLine("recursion " + total);
  }
}
