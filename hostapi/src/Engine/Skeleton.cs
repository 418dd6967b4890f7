// Skeletal animation playback: the engine's player component and its tracks.
using System.Runtime.CompilerServices;

namespace Engine
{
    // Plays a skeleton's animations on numbered tracks (taken with GetComponent<SkeletonPlayer>).
    public sealed class SkeletonPlayer : Component
    {
        // Run for every entry of every track, after the entry's own callback.
        public TrackEntryCallback onStart;
        public TrackEntryCallback onComplete;
        public TrackEntryCallback onEnd;

        public extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Plays an animation on a track, replacing what played there (whose end runs first);
        // null, and an error line, when the skeleton has no such animation.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern TrackEntry SetAnimation(int trackIndex, string animationName, bool loop);

        // The entry playing on a track; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern TrackEntry GetCurrent(int trackIndex);

        // Ends what plays on a track.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ClearTrack(int trackIndex);
    }
}
