// ScreenEffect's level tables in their gameplay types. The records that the
// effect hands out read and write its own levels; records that gameplay code
// makes hold their own values until they are assigned.
using System;

/// <summary>Targets of the ice overlay for one ice level.</summary>
public class IceEffectLevelData {
    readonly ScreenEffect owner;
    readonly int level;
    float own_refraction = 0.5f, own_alpha = 0.5f;
    public IceEffectLevelData() {}
    internal IceEffectLevelData(ScreenEffect owner, int level) { this.owner = owner; this.level = level; }
    /// <summary>The refraction strength of the ice material.</summary>
    public float refraction {
        get { return owner == null ? own_refraction : owner.__Level(0, level, 0); }
        set { if (owner == null) own_refraction = value; else owner.__SetLevel(0, level, 0, value); }
    }
    /// <summary>The opacity of the ice overlay.</summary>
    public float alpha {
        get { return owner == null ? own_alpha : owner.__Level(0, level, 1); }
        set { if (owner == null) own_alpha = value; else owner.__SetLevel(0, level, 1, value); }
    }
}

/// <summary>Target opacity of the fog overlay for one fog level.</summary>
public class FogEffectLevelData {
    readonly ScreenEffect owner;
    readonly int level;
    float own_alpha = 0.5f;
    public FogEffectLevelData() {}
    internal FogEffectLevelData(ScreenEffect owner, int level) { this.owner = owner; this.level = level; }
    /// <summary>The opacity of the fog overlay.</summary>
    public float alpha {
        get { return owner == null ? own_alpha : owner.__Level(1, level, 1); }
        set { if (owner == null) own_alpha = value; else owner.__SetLevel(1, level, 1, value); }
    }
}

public partial class ScreenEffect {
    /// <summary>The targets of the ice overlay per ice level 0..3; each record reads and writes the effect's own.</summary>
    public IceEffectLevelData[] IceLevelPrarms {
        get {
            var levels = new IceEffectLevelData[4];
            for (int i = 0; i < 4; i++) levels[i] = new IceEffectLevelData(this, i);
            return levels;
        }
        set {
            for (int i = 0; value != null && i < value.Length && i < 4; i++) {
                if (value[i] == null) continue;
                float refraction = value[i].refraction, alpha = value[i].alpha;
                __SetLevel(0, i, 0, refraction);
                __SetLevel(0, i, 1, alpha);
            }
        }
    }
    /// <summary>The target opacity of the fog overlay per fog level 0..3; each record reads and writes the effect's own.</summary>
    public FogEffectLevelData[] FogLevelPrarms {
        get {
            var levels = new FogEffectLevelData[4];
            for (int i = 0; i < 4; i++) levels[i] = new FogEffectLevelData(this, i);
            return levels;
        }
        set {
            for (int i = 0; value != null && i < value.Length && i < 4; i++)
                if (value[i] != null) __SetLevel(1, i, 1, value[i].alpha);
        }
    }
}
