// Scene objects and the components on them.
using System;
using System.Runtime.CompilerServices;

namespace Engine
{
    // A named object in a scene: a transform plus components.
    public sealed class SceneObject
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the engine object's id; set by the host
#pragma warning restore 649

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public extern bool activeSelf
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActive(bool active);

        // An active object by name, or by path from a root ("Canvas/Panel/Button"); null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern SceneObject Find(string nameOrPath);

        // Adds a component of type T; a module class runs its OnCreate inside this call.
        public T AddComponent<T>() where T : Component
        {
            return (T)AddComponent(typeof(T));
        }

        // The first component of exactly type T (a module class) or of type T or a subtype
        // (a host class); null when there is none.
        public T GetComponent<T>() where T : Component
        {
            return (T)GetComponent(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component AddComponent(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);
    }

    // The base of everything that lives on a scene object.
    public class Component
    {
#pragma warning disable 649
        internal ulong _hostTag;  // the engine object's id; set by the host
#pragma warning restore 649

        public extern SceneObject sceneObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    // The base of a module's component classes. The host calls these methods when a
    // subclass declares them (by name and parameter count, looked up once):
    //   OnCreate()            inside AddComponent, before it returns
    //   OnFirstFrame()        once, before the first OnFrame
    //   OnEnable()            when it becomes enabled and active
    //   OnFrame()             every frame
    //   OnPhysicsStep()       every fixed physics step
    //   OnDestroy()           at the end of the frame of its destruction
    //   OnAppPause(bool)      the app was paused (true) or resumed (false)
    //   OnAppQuit()           the app is quitting
    //   OnTriggerEnter(Collider), OnCollisionEnter(Collision)         3D physics
    //   OnTriggerEnter2D(Collider2D), OnCollisionEnter2D(Collision2D) 2D physics
    //   OnGui()               the immediate-mode GUI phase (Gui.Label)
    //   DoInvoke()            called by name from the host
    public class Behaviour : Component
    {
        // Runs an iterator as one of the engine's routines: yield null (next frame),
        // a Seconds, a SecondsRealtime, a NextFrame or an EndOfFrame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StartRoutine(System.Collections.IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAllRoutines();

        // Destroys this component at the end of the frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DestroySelf();
    }

    // Where an object is: position, rotation and scale, and its place in the tree.
    public class Transform : Component
    {
        public extern Vector3 position
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Vector3 localPosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Vector3 localScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Quaternion rotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Transform parent
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public extern int childCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetChild(int index);
    }

    // An interface element's rectangle.
    public class RectTransform : Transform
    {
        public extern Vector2 sizeDelta
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    // What a physics hook receives; filled by the physics layer.
    public class Collider : Component { }
    public class Collider2D : Component { }
    public class Collision
    {
        public extern SceneObject sceneObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
    public class Collision2D
    {
        public extern SceneObject sceneObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
