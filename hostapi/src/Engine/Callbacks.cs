// Callback types of the engine's services that a module hands its own methods to:
// tweens, asynchronous operations, sprite atlas requests and skeletal track entries.
using System.Runtime.CompilerServices;

namespace Engine
{
    public delegate void TweenAction();
    public delegate int TweenIntGetter();
    public delegate void TweenIntSetter(int value);
    public delegate float TweenFloatGetter();
    public delegate void TweenFloatSetter(float value);

    // Work that finishes later (a load, a scene change). The host hands out one object per
    // operation: a completion callback gets the object the operation was returned as.
    public class OperationHandle
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the operation; set by the host
#pragma warning restore 649

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        // 0 to 1; 1 once done.
        public extern float progress
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Runs the callback once, with this operation, in the frame the operation is done;
        // at once when it is done already.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddCompleted(OperationDone callback);
    }
    // Runs once the operation is done, with the operation.
    public delegate void OperationDone(OperationHandle operation);

    // The sprites of one atlas, answered for a requested tag.
    public sealed class SpriteAtlas
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the atlas; set by the host
#pragma warning restore 649
    }

    // One animation playing on a skeleton's track (SkeletonPlayer.SetAnimation). Once the
    // player has let it go (replaced or cleared, after its end), its members raise
    // InvalidOperationException.
    public sealed class TrackEntry
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the entry; set by the host
#pragma warning restore 649

        // Run with this entry: on its first update, at the end of every loop, and when it is
        // replaced or cleared; each before the player's own callback of the same kind.
        public TrackEntryCallback start;
        public TrackEntryCallback complete;
        public TrackEntryCallback end;

        public extern int trackIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public extern string animationName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        // Seconds played, over all loops.
        public extern float trackTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public extern bool isComplete
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
    // A track entry's start, complete or end.
    public delegate void TrackEntryCallback(TrackEntry entry);
}
