// Test helper: an Inventor file read by Coin, an Inventor library of its
// own, and reported as its scene graph applies it: the face set's material
// and normal bindings as the traversal finds them, and every triangle Coin
// makes of the faces, each corner with its point, the diffuse colour of its
// material and its normal; of a point set, every point it draws.
//
//     coin_scene FILE.iv
//
// Output, one item a line:
//   error TEXT                 for each read error or warning Coin reports
//   material_binding NAME      OVERALL, PER_FACE, PER_VERTEX_INDEXED, ...
//   normal_binding NAME
//   diffuse_colours N          the diffuse colours of the material in effect
//   normals N                  the normals in effect
//   triangle                   then three lines, one per corner:
//   corner X Y Z R G B NX NY NZ M
//                              its point, its diffuse colour, its normal and
//                              its material index
//   point X Y Z R G B M        a point of a point set, its diffuse colour and
//                              its material index
// Exit status 0 when the file was read into a scene, 1 when it was not.
#include <Inventor/SbColor.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>

namespace {

void report_error(const SoError* error, void*) {
    std::printf("error %s\n", error->getDebugString().getString());
}

const char* material_binding_name(SoMaterialBinding::Binding binding) {
    switch (binding) {
    case SoMaterialBinding::OVERALL: return "OVERALL";
    case SoMaterialBinding::PER_PART: return "PER_PART";
    case SoMaterialBinding::PER_PART_INDEXED: return "PER_PART_INDEXED";
    case SoMaterialBinding::PER_FACE: return "PER_FACE";
    case SoMaterialBinding::PER_FACE_INDEXED: return "PER_FACE_INDEXED";
    case SoMaterialBinding::PER_VERTEX: return "PER_VERTEX";
    case SoMaterialBinding::PER_VERTEX_INDEXED: return "PER_VERTEX_INDEXED";
    default: return "OTHER";
    }
}

const char* normal_binding_name(SoNormalBinding::Binding binding) {
    switch (binding) {
    case SoNormalBinding::OVERALL: return "OVERALL";
    case SoNormalBinding::PER_PART: return "PER_PART";
    case SoNormalBinding::PER_PART_INDEXED: return "PER_PART_INDEXED";
    case SoNormalBinding::PER_FACE: return "PER_FACE";
    case SoNormalBinding::PER_FACE_INDEXED: return "PER_FACE_INDEXED";
    case SoNormalBinding::PER_VERTEX: return "PER_VERTEX";
    case SoNormalBinding::PER_VERTEX_INDEXED: return "PER_VERTEX_INDEXED";
    default: return "OTHER";
    }
}

// The state at the face set, once.
SoCallbackAction::Response at_face_set(void*, SoCallbackAction* action, const SoNode*) {
    std::printf("material_binding %s\n", material_binding_name(action->getMaterialBinding()));
    std::printf("normal_binding %s\n", normal_binding_name(action->getNormalBinding()));
    return SoCallbackAction::CONTINUE;
}

void corner(SoCallbackAction* action, const SoPrimitiveVertex* v) {
    SbColor ambient, diffuse, specular, emission;
    float shininess = 0, transparency = 0;
    action->getMaterial(ambient, diffuse, specular, emission, shininess, transparency, v->getMaterialIndex());
    const SbVec3f& p = v->getPoint();
    const SbVec3f& n = v->getNormal();
    std::printf("corner %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d\n", p[0], p[1], p[2], diffuse[0], diffuse[1],
                diffuse[2], n[0], n[1], n[2], v->getMaterialIndex());
}

void point(void*, SoCallbackAction* action, const SoPrimitiveVertex* v) {
    SbColor ambient, diffuse, specular, emission;
    float shininess = 0, transparency = 0;
    action->getMaterial(ambient, diffuse, specular, emission, shininess, transparency, v->getMaterialIndex());
    const SbVec3f& p = v->getPoint();
    std::printf("point %.9g %.9g %.9g %.9g %.9g %.9g %d\n", p[0], p[1], p[2], diffuse[0], diffuse[1], diffuse[2],
                v->getMaterialIndex());
}

void triangle(void*, SoCallbackAction* action, const SoPrimitiveVertex* a, const SoPrimitiveVertex* b,
              const SoPrimitiveVertex* c) {
    std::printf("triangle\n");
    corner(action, a);
    corner(action, b);
    corner(action, c);
}

// The counts of the lists in effect at the face set: the diffuse colours
// of the last material before it and the normals in effect there.
void count_lists(SoNode* root) {
    int colours = -1, normals = -1;
    SoCallbackAction counter;
    struct counts {
        int* colours;
        int* normals;
    } both{&colours, &normals};
    counter.addPreCallback(
        SoIndexedFaceSet::getClassTypeId(),
        [](void* data, SoCallbackAction* action, const SoNode*) {
            auto* c = static_cast<counts*>(data);
            *c->normals = static_cast<int>(action->getNumNormals());
            return SoCallbackAction::CONTINUE;
        },
        &both);
    counter.addPreCallback(
        SoMaterial::getClassTypeId(),
        [](void* data, SoCallbackAction*, const SoNode* node) {
            *static_cast<counts*>(data)->colours =
                static_cast<const SoMaterial*>(node)->diffuseColor.getNum();
            return SoCallbackAction::CONTINUE;
        },
        &both);
    counter.apply(root);
    std::printf("diffuse_colours %d\n", colours < 0 ? 0 : colours);
    std::printf("normals %d\n", normals < 0 ? 0 : normals);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: coin_scene FILE.iv\n");
        return 64;
    }
    SoDB::init();
    SoReadError::setHandlerCallback(report_error, nullptr);
    SoDebugError::setHandlerCallback(report_error, nullptr);
    SoInput input;
    if (!input.openFile(argv[1])) return 1;
    SoSeparator* root = SoDB::readAll(&input);
    if (root == nullptr) return 1;
    root->ref();
    SoCallbackAction action;
    action.addPreCallback(SoIndexedFaceSet::getClassTypeId(), at_face_set, nullptr);
    action.addTriangleCallback(SoIndexedFaceSet::getClassTypeId(), triangle, nullptr);
    action.addPreCallback(SoPointSet::getClassTypeId(), at_face_set, nullptr);
    action.addPointCallback(SoPointSet::getClassTypeId(), point, nullptr);
    action.apply(root);
    count_lists(root);
    root->unref();
    return 0;
}
