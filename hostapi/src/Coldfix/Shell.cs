// The shell's members a game module reaches: configuration, the SDK hub, the native
// bridges and the interface kit's fields.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Engine;

namespace Coldfix
{
    // The build's configuration asset.
    public sealed class AppConfig
    {
        public static AppConfig inst;     // the loaded asset; null before boot loads it
        public bool isCheating;           // for the game module
        public string[] languages;        // a language id indexes this: "cn", "en", "kr", "tn"
    }

    // The SDK hub on "MainGameObject": ads, analytics, attribution and store billing.
    public sealed class SDKInstance : Behaviour
    {
        public delegate void OnSDKInitedCallBack(int s);

        public static string rewardText;              // the reward-granted text
        public static OnSDKInitedCallBack OnSDKInited; // ready callback

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadAd();
        // Starts a rewarded video; the result arrives as Hotfix.SDKCalls.OnAdClose.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ShowAd();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendTAEvent(string eventName, string key, object value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendTAEvent(string eventName, Dictionary<string, object> properties);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendAFEvent(string eventName, Dictionary<string, string> eventValues);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendAFPurchaseEvent(string CURRENCY, string REVENUE, string QUANTITY);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetGameReady(bool ready);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string QuerySkuDetails();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void QueryPurchases();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int LaunchBillingFlow(string productId);
    }

    // The app's Java class for package installation and restart.
    public static class UnityCallJava
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DoRestartApp();
    }

    public static class UnityCalliOS
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GoToCommnet();
    }

    // A draggable interface image.
    public sealed class ImageDrager : Behaviour
    {
        public delegate void _OnSelfCall(ImageDrager self);
        public delegate void _OnSelfTargetCall(ImageDrager self, ImageDrager target);

        public _OnSelfCall OnBeginDragCall;   // a drag starts
        public _OnSelfCall OnDragingCall;     // declared; never raised
        public _OnSelfCall OnEndDragCall;     // a drag ends
        public RectTransform parentPanel;     // the drag layer
        public int siblingIndex;
        public int cellId;
        public bool disableDrag;
        public bool isForceOutParentPanel;
    }

    // Tells when the pointer enters or leaves an interface element.
    public sealed class PointerChecker : Behaviour
    {
        public delegate void _OnPointerEnterCall();
        public delegate void _OnPointerExitCall();

        public _OnPointerEnterCall OnPointerEnterCall;
        public _OnPointerExitCall OnPointerExitCall;
    }

    // Tells when the pointer leaves or enters a region.
    public sealed class PointerRegionChecker : Behaviour
    {
        public delegate void _OnRegionCall(int s);

        public _OnRegionCall OnRegionCall;    // the state that was left
    }

    // Switches a map's child objects on and off by whether they are in its camera's view;
    // it recomputes on the frame after camMoved is set.
    public sealed class CullTest : Behaviour
    {
        public bool opencull;   // culling on; false switches every child on
        public bool camMoved;   // set when the camera moved: recompute on the next frame
    }

    // A range marker on the map.
    public sealed class RangeDefinition : Behaviour
    {
        public float radius;
    }

    // A serialisable base for plain data records: public fields by name, as JSON.
    public class UJson
    {
        public extern string ToJson
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        protected static T _FromJson<T>(string json) where T : UJson
        {
            return Json.JsonMapper.ToObject<T>(json);
        }
    }
}

namespace Json
{
    // Reads JSON text token by token.
    public sealed class JsonReader
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern JsonReader(string json);
    }

    // Maps JSON onto objects by field name: objects onto public fields, arrays onto
    // arrays, numbers, texts and booleans onto fields of those kinds; other members are
    // left as they are.
    public static class JsonMapper
    {
        public static T ToObject<T>(string json)
        {
            return (T)ToObject(typeof(T), json);
        }

        public static T ToObject<T>(System.IO.TextReader reader)
        {
            return (T)ToObject(typeof(T), reader.ReadToEnd());
        }

        public static T ToObject<T>(JsonReader reader)
        {
            return (T)ToObject(typeof(T), reader);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern object ToObject(System.Type type, string json);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern object ToObject(System.Type type, JsonReader reader);

        // Public fields of the object as JSON text.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ToJson(object value);
    }
}
