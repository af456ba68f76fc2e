// What the game server tells the city: heat levels, boilers, weather, day
// and night, construction and its progress, the heat overlay and named moments. Each
// message carries its time on the city clock (ms); messages wait until the
// clock reaches it, so the city is the same frame for frame however early
// they arrive. All fields are little-endian int32s (ByteBuffer.ReadInt).
using System.Collections.Generic;
using Engine;
using GameWork;

namespace HotFix_Project {

public static class CityEvents {
    public const int Heat = 201, Weather = 202, Day = 203, Progress = 204, Construction = 205, HeatMap = 206, Mark = 207, Boiler = 208;

    class Pending {
        public int proto, atMs, order;
        public byte[] data;
    }
    static readonly List<Pending> pending = new List<Pending>();
    static int received;
    // The last heat level of each building: the coldest ones snow in.
    static readonly Dictionary<int, int> heatLevels = new Dictionary<int, int>();
    const int ColdLevel = 1;

    public static bool Accepts(int proto) { return proto >= Heat && proto <= Boiler; }

    public static void Receive(int proto, byte[] data) {
        var reader = new ByteBuffer(data);
        int atMs = reader.ReadInt();
        reader.Close();
        pending.Add(new Pending { proto = proto, atMs = atMs, order = received++, data = data });
    }

    // Applies every message whose time has come, in time order (arrival order within one time).
    public static void ApplyDue(float clock) {
        if (pending.Count == 0) return;
        pending.Sort((a, b) => a.atMs != b.atMs ? a.atMs.CompareTo(b.atMs) : a.order.CompareTo(b.order));
        int due = 0;
        while (due < pending.Count && pending[due].atMs <= clock * 1000 + 0.5f) due++;
        var now = pending.GetRange(0, due);
        pending.RemoveRange(0, due);
        foreach (var p in now) Apply(p);
    }

    static void Apply(Pending p) {
        var r = new ByteBuffer(p.data);
        r.ReadInt();
        // Without the city (or once it is gone) the events are still read and logged.
        CityMap map = CityView.Map;
        bool city = map != null;
        switch (p.proto) {
            case Heat: {
                int n = r.ReadInt();
                for (int i = 0; i < n; i++) {
                    int building = r.ReadInt(), level = r.ReadInt();
                    heatLevels[building] = level;
                    if (city) map.SetHeatLevel(building, level);
                }
                if (city) map.RefreshHeat();
                Util.Log("HotFix_Project: heat levels of " + n + " buildings");
                break;
            }
            case Weather: {
                int weather = r.ReadInt();
                if (city) {
                    map.SetWeather(weather);
                    // In snow the coldest buildings snow in (their lights go out);
                    // rain washes it off.
                    bool snow = weather == 1 || weather == 2;
                    foreach (int id in CityView.BuildingIds()) {
                        int level;
                        bool cold = heatLevels.TryGetValue(id, out level) && level <= ColdLevel;
                        map.SetBuildingSnow(id, snow && cold, true);
                    }
                }
                if (weather != 0) SoundManager.Instance.Play("sounds", "wind", false);
                Util.Log("HotFix_Project: weather " + weather);
                break;
            }
            case Day: {
                bool day = r.ReadInt() != 0;
                if (city) map.SetDay(day);
                Util.Log("HotFix_Project: " + (day ? "day" : "night"));
                break;
            }
            case Progress: {
                int building = r.ReadInt(), res = r.ReadInt(), value = r.ReadInt(), max = r.ReadInt();
                if (city) map.SetProgress(building, res, value, max, 0f);
                break;
            }
            case Construction: {
                int building = r.ReadInt();
                bool on = r.ReadInt() != 0;
                if (city) map.SetConstruction(building, on);
                SoundManager.Instance.Play("sounds", on ? "build" : "bell", false);
                Util.Log("HotFix_Project: construction on building " + building + (on ? " started" : " finished"));
                break;
            }
            case HeatMap: {
                bool open = r.ReadInt() != 0;
                if (city) map.ShowHeatMap(open);
                break;
            }
            case Boiler: {
                int building = r.ReadInt();
                bool working = r.ReadInt() != 0;
                if (city) {
                    map.SetBoilerWorking(building, working);
                    map.RefreshHeat();
                }
                Util.Log("HotFix_Project: boiler " + building + (working ? " working" : " out"));
                break;
            }
            case Mark:
                // The player's --snapshot-on watches for these lines.
                Util.Log("HotFix_Project: city moment " + r.ReadString() + " at " + CityView.Clock.ToString("0.00") + " s");
                break;
        }
        r.Close();
    }
}

}
