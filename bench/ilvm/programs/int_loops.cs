// Integer loops: a sieve of primes, an integer hash mix and array sums.
using System;

class IntLoops {
  static void Main() {
    const int limit = 5000000;
    bool[] composite = new bool[limit + 1];
    int primes = 0;
    for (int i = 2; i <= limit; i++) {
      if (composite[i]) continue;
      primes++;
      for (long j = (long)i * i; j <= limit; j += i) composite[j] = true;
    }
    uint hash = 2166136261;
    for (int i = 0; i < 20000000; i++) {
      hash ^= (uint)(i & 0xFF);
      hash *= 16777619;
      hash = (hash << 5) | (hash >> 27);
    }
    int[] data = new int[1000];
    for (int i = 0; i < data.Length; i++) data[i] = i * 7 % 13;
    long sum = 0;
    for (int round = 0; round < 10000; round++)
      for (int i = 0; i < data.Length; i++) sum += data[i] ^ round;
    Console.WriteLine("int loops " + primes + " " + hash + " " + sum);
  }
}
