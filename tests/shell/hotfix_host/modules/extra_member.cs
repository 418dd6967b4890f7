// Added to the host API's sources: a member the binding table does not know.
namespace Engine
{
    public static class Extra
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern int Missing(string key);
    }
}
