// The frozen city of the sample: its bundles through ResourceManager, its
// music through SoundManager, and the city prefab, whose CityMap component
// takes the game server's events (see CityEvents). Members without a
// declaration in GameWork.dll are called by name (obj.Call).
using System.IO;
using Engine;
using GameWork;

namespace HotFix_Project {

public static class CityView {
    public const string Manifest = "bundles.manifest";
    static Engine.Object map;     // the CityMap component, none without the city prefab
    static float openedAt = -1;   // the city clock starts when the city opens

    public static bool IsOpen { get { return openedAt >= 0; } }
    // Seconds on the city clock (game time since the city opened).
    public static float Clock { get { return IsOpen ? Time.time - openedAt : 0; } }

    public static void Open() {
        if (!File.Exists(Util.DataPath + Manifest)) return;
        var resources = ResourceManager.Instance;
        resources.Call("Initialize", Manifest);
        openedAt = Time.time;
        SoundManager.Instance.Call("PlayBgsound", "sounds", "theme", true);

        var prefab = resources.Call("LoadPrefab", "cityprefab", "City") as Engine.Object;
        if (prefab == null) {
            Util.LogWarning("HotFix_Project: no city prefab in the bundles; music only");
        } else {
            var root = prefab.Call("Instantiate") as GameObject;
            map = root == null ? null : Bridge.GetComponent(Bridge.Id(root), "CityMap", null) as Engine.Object;
            // The city brings its own camera and UI; the update screen's go.
            foreach (var name in new[] { "UpdatePanel", "Main Camera" }) {
                var old = GameObject.Find(name);
                if (old != null) old.SetActive(false);
            }
        }
        Util.Log("HotFix_Project: city opened (" + (map != null ? "buildings " + map.Call("GetBuildingIds") : "no city view") + ")");
    }

    public static void Update() {
        if (IsOpen) CityEvents.ApplyDue(Clock);
    }

    // An operation of the city view by name; nothing without the city.
    public static object Do(string operation, params object[] args) {
        return map == null ? null : map.Call(operation, args);
    }

    public static string[] BuildingIds() {
        var ids = Do("GetBuildingIds") as string;
        return string.IsNullOrEmpty(ids) ? new string[0] : ids.Split(',');
    }
}

}
