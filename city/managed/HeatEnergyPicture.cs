// HeatEnergyPicture's public lists in their gameplay types. They cross as
// packed 32-bit values; reading gives a copy, assigning replaces the list.
// The building records of heatList and buildingList are one object per
// building, as the shell shares them: each read refreshes the same records.
using System;
using System.Collections.Generic;
using Engine;

namespace GameWork {

/// <summary>A building as the heat map knows it.</summary>
public class BuildingHeatData {
    public int bID, posID, pos_x, pos_y, level, heatLevel;
    public SpriteRenderer render;
    /// <summary>0 none, 1 large heat source, 2 small heat source.</summary>
    public int hotType;
    public bool isValid;
}

public partial class HeatEnergyPicture {
    /// <summary>The colours of the four marker levels (a copy).</summary>
    public Color[] NodeColors { get { return Colors(0); } set { SetColors(0, value); } }
    /// <summary>The building tints by heat level (a copy).</summary>
    public Color[] buildingColors { get { return Colors(1); } set { SetColors(1, value); } }
    /// <summary>Distance thresholds of large heat sources (a copy).</summary>
    public float[] bigCfgs { get { return Unpack<float>(2); } set { __SetList(2, Pack(value)); } }
    /// <summary>Distance thresholds of small heat sources (a copy).</summary>
    public float[] littleCfgs { get { return Unpack<float>(3); } set { __SetList(3, Pack(value)); } }
    /// <summary>The third configuration list, kept for gameplay code (a copy).</summary>
    public int[] engerCfgs { get { return Unpack<int>(4); } set { __SetList(4, Pack(value)); } }
    /// <summary>The heat sources in the order they were fed (a snapshot).</summary>
    public BuildingHeatData[] heatList { get { return Records()[0]; } }
    /// <summary>Every building fed, in the order first fed (a snapshot).</summary>
    public BuildingHeatData[] buildingList { get { return Records()[1]; } }

    T[] Unpack<T>(int which) where T : struct {
        byte[] bytes = __Lists(which);
        var values = new T[bytes.Length / 4];
        Buffer.BlockCopy(bytes, 0, values, 0, values.Length * 4);
        return values;
    }
    static byte[] Pack(Array values) {
        if (values == null) return new byte[0];
        var bytes = new byte[Buffer.ByteLength(values)];
        Buffer.BlockCopy(values, 0, bytes, 0, bytes.Length);
        return bytes;
    }
    Color[] Colors(int which) {
        float[] f = Unpack<float>(which);
        var colors = new Color[f.Length / 4];
        for (int i = 0; i < colors.Length; i++) colors[i] = new Color(f[4 * i], f[4 * i + 1], f[4 * i + 2], f[4 * i + 3]);
        return colors;
    }
    void SetColors(int which, Color[] colors) {
        var f = new float[colors == null ? 0 : colors.Length * 4];
        for (int i = 0; i < f.Length / 4; i++) {
            f[4 * i] = colors[i].r; f[4 * i + 1] = colors[i].g; f[4 * i + 2] = colors[i].b; f[4 * i + 3] = colors[i].a;
        }
        __SetList(which, Pack(f));
    }
    static readonly Dictionary<long, Dictionary<int, BuildingHeatData>> records =
        new Dictionary<long, Dictionary<int, BuildingHeatData>>();

    // Both lists at once, so a building in both is one record.
    BuildingHeatData[][] Records() {
        Dictionary<int, BuildingHeatData> byId;
        if (!records.TryGetValue(m_id, out byId)) {
            var gone = new List<long>();
            foreach (long id in records.Keys)
                if (!Bridge.IsAlive(id)) gone.Add(id);
            foreach (long id in gone) records.Remove(id);
            records[m_id] = byId = new Dictionary<int, BuildingHeatData>();
        }
        var lists = new BuildingHeatData[2][];
        foreach (int which in new[] {6, 5}) {
            int[] v = Unpack<int>(which);
            var list = new BuildingHeatData[v.Length / 8];
            for (int i = 0; i < list.Length; i++) {
                BuildingHeatData r;
                if (!byId.TryGetValue(v[8 * i], out r)) byId[v[8 * i]] = r = new BuildingHeatData();
                if (which == 6) {
                    r.bID = v[8 * i]; r.posID = v[8 * i + 1]; r.pos_x = v[8 * i + 2]; r.pos_y = v[8 * i + 3];
                    r.level = v[8 * i + 4]; r.heatLevel = v[8 * i + 5]; r.hotType = v[8 * i + 6]; r.isValid = v[8 * i + 7] != 0;
                    r.render = __Render(which, i);
                }
                list[i] = r;
            }
            lists[which == 5 ? 0 : 1] = list;
        }
        return lists;
    }
}

}
