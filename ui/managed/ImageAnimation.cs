// ImageAnimation's sequence as an array of sprites.
using Engine;

public partial class ImageAnimation {
    /// <summary>The sequence of sprites; the shown sprite changes at the next step.</summary>
    public Sprite[] Sprites {
        get { return __GetSprites(); }
        set {
            __NewSprites(value == null);
            if (value != null)
                foreach (Sprite s in value) __AddSprite(s);
        }
    }
}
