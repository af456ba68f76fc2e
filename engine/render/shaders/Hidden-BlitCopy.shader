// Plain copy of _MainTex over the target; Blit without a material uses it.
#shader "Hidden/BlitCopy"
#queue 2000
#pass
#vertex
uniform mat4 nh_MatrixVP;
layout(location = 0) in vec3 nh_Position;
layout(location = 2) in vec2 nh_UV0;
out vec2 v_uv;
void main() {
    gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0);
    v_uv = nh_UV0;
}
#fragment
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv);
}
