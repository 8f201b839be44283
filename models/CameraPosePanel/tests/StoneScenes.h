// Stone scenes as the MME reader marks them, built with OpenSceneGraph and
// written to model files at test time: a stone geode ("ModelType" "Rough" or
// another mark) and a group of inclusions ("ContainerType" "Inclusions")
// holding inclusion geodes.
#pragma once

#include "TestModels.h"

#include <osg/Group>
#include <osg/ValueObject>

#include <string>

namespace stonetest {

struct StoneMarks {
    std::string stoneMark = "Rough";  // "ModelType" of the stone geode; empty: none
    bool stoneHidden = false;         // node mask 0 on the stone geode
    bool markOnGroup = false;         // the mark on a group above the stone instead
    bool inclusions = true;           // an inclusions group with one inclusion
    bool twoInclusionGroups = false;  // a second group marked "Inclusions" after the first
};

inline osg::ref_ptr<osg::Group> StoneScene(const StoneMarks& marks = {})
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Geode> stone = shelltest::UnitCube();
    if (marks.markOnGroup) {
        osg::ref_ptr<osg::Group> holder = new osg::Group;
        holder->setUserValue("ModelType", marks.stoneMark);
        holder->addChild(stone.get());
        root->addChild(holder.get());
    } else {
        if (!marks.stoneMark.empty())
            stone->setUserValue("ModelType", marks.stoneMark);
        root->addChild(stone.get());
    }
    if (marks.stoneHidden)
        stone->setNodeMask(0);
    for (int group = 0; marks.inclusions && group < (marks.twoInclusionGroups ? 2 : 1); ++group) {
        osg::ref_ptr<osg::Group> inclusions = new osg::Group;
        inclusions->setUserValue("ContainerType", std::string("Inclusions"));
        osg::ref_ptr<osg::Geode> inclusion = shelltest::UnitCube();
        inclusion->setUserValue("ModelType", std::string("Inclusion"));
        inclusions->addChild(inclusion.get());
        root->addChild(inclusions.get());
    }
    return root;
}

// The "id" the model gave a node, all bits set when it has none.
inline unsigned int IdOf(const osg::Node* node)
{
    unsigned int id = ~0u;
    node->getUserValue("id", id);
    return id;
}

}  // namespace stonetest
