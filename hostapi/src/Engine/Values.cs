// The engine's value types: copied by value into and out of host calls.
namespace Engine
{
    public struct Vector2
    {
        public float x;
        public float y;
    }

    public struct Vector3
    {
        public float x;
        public float y;
        public float z;
    }

    // A rotation as a unit quaternion.
    public struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;
    }
}
