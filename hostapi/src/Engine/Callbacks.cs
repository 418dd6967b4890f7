// Callback types of the engine's services that a module hands its own methods to:
// tweens, asynchronous operations, sprite atlas requests and skeletal track entries.
namespace Engine
{
    public delegate void TweenAction();
    public delegate int TweenIntGetter();
    public delegate void TweenIntSetter(int value);
    public delegate float TweenFloatGetter();
    public delegate void TweenFloatSetter(float value);

    // Work that finishes later (a load, a scene change).
    public sealed class OperationHandle
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the operation; set by the host
#pragma warning restore 649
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

    // One animation playing on a skeleton's track.
    public sealed class TrackEntry
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the entry; set by the host
#pragma warning restore 649
    }
    // A track entry's start, complete or end.
    public delegate void TrackEntryCallback(TrackEntry entry);
}
