// Module callbacks handed to host code: interface events, tween getters, a comparison of
// module objects, an event handler with a sender and the drag component's callbacks.
using System;
using Coldfix;
using Engine;
using Engine.UI;

namespace Hotfix
{
    public class UnityEnterPoint
    {
        public static void Run(SceneObject host, double serverTime) { }
    }

    public class Piece
    {
        public string name;
        public int rank;
        public Piece(string name, int rank) { this.name = name; this.rank = rank; }
    }

    public static class Delegates
    {
        public static string seen = "";
        public static int clicks;
        public static Piece[] pieces = { new Piece("c", 3), new Piece("a", -7), new Piece("b", 2) };
        public static ImageDrager first, second;

        public static Callback Click() { return () => clicks++; }
        public static TextCallback Text() { return v => seen = "text " + v; }
        public static IntCallback Int() { return v => seen = "int " + v; }
        public static ObjectCallback Object() { return v => seen = "object " + v; }
        public static BoolCallback Bool() { return v => seen = "bool " + v; }
        public static EventHandler<uint> Handler() { return (sender, v) => seen = sender + " sent " + v; }
        public static Action<string, int> TextInt() { return (t, i) => seen = t + " then " + i; }
        public static TweenIntGetter IntGetter() { return () => int.MinValue; }
        public static TweenFloatGetter FloatGetter() { return () => 2.5e-7f; }
        public static Comparison<object> ByRank() { return (a, b) => ((Piece)a).rank - ((Piece)b).rank; }
        public static ImageDrager._OnSelfTargetCall Dropped()
        {
            return (self, target) => seen = Name(self) + " onto " + Name(target);
        }
        public static PointerChecker._OnPointerEnterCall Entered() { return () => seen = "entered"; }
        public static PointerRegionChecker._OnRegionCall Region() { return s => seen = "left region " + s; }
        public static float volume = 0.25f;
        public static int completions;
        public static TweenFloatGetter Volume() { return () => volume; }
        public static TweenFloatSetter SetVolume() { return v => volume = v; }
        public static TweenAction Completed() { return () => completions++; }
        public static TweenIntGetter Raises() { return () => { throw new InvalidOperationException("no value"); }; }

        static string Name(ImageDrager d)
        {
            if (d == null) return "null";
            return d == first ? "first" : d == second ? "second" : "other";
        }
    }
}
