// Loading from the resources folder over the frame loop.
using System.Runtime.CompilerServices;

namespace Engine
{
    public static partial class Resources
    {
        // Starts loading a resource by name ("ui/panel", "configs/tips"); the load runs at the
        // start of the next frame, which completes the request.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ResourceRequest LoadAsync(string path);
    }

    // A load from the resources folder.
    public sealed class ResourceRequest : OperationHandle
    {
        // Why the load failed; null while loading and after a success.
        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // A copy of the loaded prefab in the active scene. Raises InvalidOperationException
        // while loading, after a failed load, and when the resource is no prefab.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern SceneObject Instantiate();
    }
}
