// WeatherState's night colours in their gameplay type. They cross as packed
// floats; reading gives a copy, assigning replaces the first entries.
using System;
using Engine;

public partial class WeatherState {
    /// <summary>The overlay colour of each time-of-day state (entry DayState - 1), eight (a copy); assigning replaces the first entries, at most eight.</summary>
    public Color[] imageNightColor {
        get {
            byte[] bytes = __NightColors();
            var f = new float[bytes.Length / 4];
            Buffer.BlockCopy(bytes, 0, f, 0, f.Length * 4);
            var colors = new Color[f.Length / 4];
            for (int i = 0; i < colors.Length; i++) colors[i] = new Color(f[4 * i], f[4 * i + 1], f[4 * i + 2], f[4 * i + 3]);
            return colors;
        }
        set {
            var f = new float[value == null ? 0 : value.Length * 4];
            for (int i = 0; i < f.Length / 4; i++) {
                f[4 * i] = value[i].r; f[4 * i + 1] = value[i].g; f[4 * i + 2] = value[i].b; f[4 * i + 3] = value[i].a;
            }
            var bytes = new byte[f.Length * 4];
            Buffer.BlockCopy(f, 0, bytes, 0, bytes.Length);
            __SetNightColors(bytes);
        }
    }
}
