// Logging, time, routine waits, the immediate-mode GUI and interface callbacks.
using System.Runtime.CompilerServices;

namespace Engine
{
    public static class Debug
    {
        // An information line: the message's text form (nothing for null), a line break
        // and the module's call stack.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Log(object message);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LogWarning(object message);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LogError(object message);
    }

    public static class Time
    {
        // Scaled game time in seconds since start.
        public static extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        // Length of the current frame in seconds.
        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public static extern float unscaledTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public static extern int frameCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    // Routine waits: what a routine yields.
    public sealed class NextFrame
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the wait's kind and length; set by the host
#pragma warning restore 649

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern NextFrame();
    }

    public sealed class EndOfFrame
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the wait's kind and length; set by the host
#pragma warning restore 649

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern EndOfFrame();
    }

    // Resumes once this much scaled game time has passed.
    public sealed class Seconds
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the wait's kind and length; set by the host
#pragma warning restore 649

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Seconds(float seconds);
    }

    // Resumes once this much unscaled time has passed.
    public sealed class SecondsRealtime
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the wait's kind and length; set by the host
#pragma warning restore 649

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern SecondsRealtime(float seconds);
    }

    public static class Gui
    {
        // Queues a label for this frame's GUI pass: screen pixels from the top left.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Label(float x, float y, float width, float height, string text);
    }
}

namespace Engine.UI
{
    // Interface event callbacks.
    public delegate void Callback();
    public delegate void TextCallback(string value);
    public delegate void IntCallback(int value);
    public delegate void BoolCallback(bool value);
    public delegate void ObjectCallback(object value);
}
