// The app's folders and the asset bundles a module loads from them.
using System.Runtime.CompilerServices;

namespace Engine
{
    public static class Application
    {
        // The writable folder that survives restarts: where the update stores its files.
        public static extern string persistentDataPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }

    // An asset bundle read from a file; its prefabs are copied into the scene by name.
    public sealed class AssetBundle
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the loaded bundle; set by the host
#pragma warning restore 649

        // The bundle in the file; null (and an error line) when it cannot be read.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle LoadFromFile(string path);

        // A new copy of the bundle's prefab in the active scene, its root named as in the
        // prefab; null (and an error line) when the bundle has no such prefab.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern SceneObject InstantiatePrefab(string name);

        // Frees the file's bytes; copies made from it stay as they are.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload();
    }
}
