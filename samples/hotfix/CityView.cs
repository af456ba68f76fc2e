// The frozen city of the sample: its bundles through ResourceManager, its
// music through SoundManager, and the city prefab, whose CityMap component
// takes the game server's events (see CityEvents). Every shell member used
// here has a typed declaration in GameWork.dll.
using System.IO;
using Engine;
using GameWork;

namespace HotFix_Project {

public static class CityView {
    public const string Manifest = "bundles.manifest";
    static CityMap map;           // none without the city prefab
    static float openedAt = -1;   // the city clock starts when the city opens

    public static bool IsOpen { get { return openedAt >= 0; } }
    // Seconds on the city clock (game time since the city opened).
    public static float Clock { get { return IsOpen ? Time.time - openedAt : 0; } }
    // The city view; null without the city (or once it is gone).
    public static CityMap Map { get { return map; } }

    public static void Open() {
        if (!File.Exists(Util.DataPath + Manifest)) return;
        var resources = ResourceManager.Instance;
        resources.Initialize(Manifest);
        openedAt = Time.time;
        SoundManager.Instance.PlayBgsound("sounds", "theme", true);

        var prefab = resources.LoadPrefab("cityprefab", "City");
        if (prefab == null) {
            Util.LogWarning("HotFix_Project: no city prefab in the bundles; music only");
        } else {
            var root = prefab.Instantiate();
            map = root == null ? null : root.GetComponent<CityMap>();
            // The city brings its own camera and UI; the update screen's go.
            foreach (var name in new[] { "UpdatePanel", "Main Camera" }) {
                var old = GameObject.Find(name);
                if (old != null) old.SetActive(false);
            }
        }
        Util.Log("HotFix_Project: city opened (" + (map != null ? BuildingIds().Length + " buildings" : "no city view") + ")");
    }

    public static void Update() {
        if (IsOpen) CityEvents.ApplyDue(Clock);
    }

    public static int[] BuildingIds() {
        var ids = map == null ? null : map.GetBuildingIds();
        if (string.IsNullOrEmpty(ids)) return new int[0];
        return System.Array.ConvertAll(ids.Split(','), int.Parse);
    }
}

}
